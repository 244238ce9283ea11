/*
 * Builds ffmpeg argument lists for still AVIF and for GIF, WebM and WebP animations, and reads the
 * first frame of an AVIF back as a picture. The argument builders return only what stands between
 * input and output: run_ffmpeg_to puts the head in front and run_ffmpeg_into adds the output file
 * last. For reading, ffprobe's stream list becomes an FfmpegSource, whose labels open the filter
 * graph that writes one frame to a temporary PNG. The encoders expect an output name that is
 * already reserved, and they remove that file when they fail.
 */
#include "convert/convert_ffmpeg_image.h"

#include <unistd.h>

#include <charconv>

#include "base/os_error.h"
#include "base/run_program.h"
#include "base/utf8.h"
#include "regfile/regular_file.h"
#include "convert/convert_outputs.h"
#include "convert/convert_run.h"
#include "convert/convert_tools.h"
#include "convert/convert_video_args.h"
#include "imaging/decode.h"

namespace bm {
namespace {

using Args = std::vector<std::string>;

constexpr std::chrono::seconds kProbeTimeout{30};
// A decoded frame file is a PNG of at most the decoder's pixel cap.
constexpr uint64_t kMaxFrameFileBytes = imaging::kDefaultMaxImageBytes + (64u << 20);

void append(Args& to, std::initializer_list<const char*> more) { to.insert(to.end(), more.begin(), more.end()); }

// "[label]null" or "[label][alpha]alphamerge".
std::string source_stage(const FfmpegSource& source) {
  // alphamerge takes the picture first and the grey stream second; swapped labels would make the
  // picture the mask.
  if (source.alpha_label) return "[" + source.label + "][" + *source.alpha_label + "]alphamerge";
  // The null filter passes frames through unchanged, so the label has a filter to attach to and
  // further filters can be chained with a comma.
  return "[" + source.label + "]null";
}

struct StreamLine {
  uint64_t index = 0;
  std::string pix_fmt;
  std::optional<uint64_t> frames;
};

// Takes a whole decimal number or nothing: "N/A", "12x", an empty text and a value past 64 bits
// all give no count. from_chars accepts no plus sign, so one is dropped first.
std::optional<uint64_t> parse_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<StreamLine> parse_stream_line(std::string_view line) {
  StreamLine stream;
  std::optional<uint64_t> index;
  size_t start = 0;
  while (start <= line.size()) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) bar = line.size();
    const std::string_view part = line.substr(start, bar - start);
    start = bar + 1;
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = part.substr(0, eq), value = part.substr(eq + 1);
    if (key == "index") index = parse_count(value);
    else if (key == "nb_frames") stream.frames = parse_count(value);
    else if (key == "pix_fmt") stream.pix_fmt = std::string(value);
  }
  // No stream label can be built without an index, so the line is dropped; a missing pix_fmt or
  // frame count is tolerated.
  if (!index) return std::nullopt;
  stream.index = *index;
  return stream;
}

// An unknown count weighs 2, so such a stream beats a single still frame but loses to a known run
// of three or more.
uint64_t frame_weight(const StreamLine& s) { return s.frames.value_or(2); }

// Finds the first grey stream with main's frame count; two unknown counts also match. The result
// points into lines, so the vector must not change while it is in use.
const StreamLine* find_alpha(const std::vector<StreamLine>& lines, const StreamLine& main, bool after_main) {
  for (const auto& s : lines) {
    if (!s.pix_fmt.starts_with("gray") || s.frames != main.frames) continue;
    if (!after_main || s.index > main.index) return &s;
  }
  return nullptr;
}

// The reserved output is removed here when ffmpeg is missing, because run_ffmpeg_into, which
// clears it after other failures, is then never reached.
Status run_ffmpeg_to(const std::string& input, Args tail, const std::string& output, const JobHooks* hooks) {
  auto ffmpeg = require_ffmpeg();
  if (!ffmpeg) {
    ::unlink(output.c_str());
    return ffmpeg.error();
  }
  Args args = ffmpeg_head(input);
  for (auto& arg : tail) args.push_back(std::move(arg));
  return run_ffmpeg_into(FfmpegJob{ffmpeg.value(), std::move(args), output, hooks, {}});
}

Result<imaging::Image> read_frame_file(const std::string& path) {
  regfile::FileRead file = regfile::read_regular_file(path, kMaxFrameFileBytes);
  if (file.err != 0) return Error::msg("디코드 실패: " + os_error_text(file.err));
  auto decoded = imaging::decode_png(file.bytes);
  if (!decoded) return Error::msg("디코드 실패: " + decoded.error());
  return std::move(decoded.value().image);
}

}  // namespace

// With alpha, one copy of the input stays the colour picture and the other has its alpha extracted
// as grey. The order of the two maps makes them v:0 and v:1, which the pix_fmt options at the end
// rely on.
Args avif_still_args(uint8_t quality, bool alpha) {
  const int q = normalised_quality(quality);
  Args args;
  if (alpha) {
    append(args, {"-filter_complex", "[0:v]format=yuva420p,split[m][t];[t]alphaextract[a]", "-map", "[m]", "-map",
                  "[a]"});
  }
  append(args, {"-c:v", "libaom-av1", "-still-picture", "1", "-crf"});
  args.push_back(crf_text(q, 35, 55));
  append(args, {"-b:v", "0", "-cpu-used", "6"});
  if (alpha) append(args, {"-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray"});
  else append(args, {"-pix_fmt", "yuv420p"});
  return args;
}

Result<Args> animation_args(std::string_view format, uint8_t quality, const FfmpegSource& source,
                            const std::optional<std::string>& extra_filter) {
  const int q = normalised_quality(quality);
  std::string stage = source_stage(source);
  if (extra_filter) stage += "," + *extra_filter;
  const char* pix = source.has_alpha ? "yuva420p" : "yuv420p";
  Args args;
  if (format == "gif") {
    // The frames are split because palettegen emits its palette only after seeing the whole clip,
    // while paletteuse needs the same frames again. The last output has no label, so ffmpeg maps
    // it without a -map.
    args = {"-filter_complex",
            stage + ",split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=5:"
                    "diff_mode=rectangle",
            "-loop", "0"};
  } else if (format == "webm") {
    args = {"-filter_complex", stage + "[v]", "-map", "[v]", "-c:v", "libvpx-vp9", "-crf", crf_text(q, 28, 48),
            "-b:v", "0", "-row-mt", "1", "-pix_fmt", pix};
  } else if (format == "webp") {
    args = {"-filter_complex", stage + "[v]", "-map", "[v]", "-c:v", "libwebp", "-q:v", std::to_string(q),
            "-loop", "0", "-pix_fmt", pix};
  } else {
    return Error::msg(unsupported_target(format));
  }
  args.push_back("-an");
  return args;
}

Args webm_still_args(uint8_t quality, bool alpha) {
  // value() cannot fail here: the one error animation_args returns is for an unknown format.
  return animation_args("webm", quality, FfmpegSource{"0:v:0", std::nullopt, alpha}, std::nullopt).value();
}

std::optional<std::string> scale_filter(const Resize& resize) {
  // Only the longer side is set; -2 derives the other from the aspect ratio, rounded to an even
  // number. With a limit of 1000, 4000x3000 becomes 1000x750, and min() keeps a smaller picture
  // from growing.
  if (resize.mode == Resize::Mode::Max && resize.value != 0) {
    const std::string n = std::to_string(resize.value);
    return "scale='if(gte(iw,ih),trunc(min(" + n + ",iw)/2)*2,-2)':'if(gte(iw,ih),-2,trunc(min(" + n +
           ",ih)/2)*2)':flags=lanczos";
  }
  if (resize.mode == Resize::Mode::Percent && resize.value != 0 && resize.value != 100) {
    // Dividing by 200 and doubling makes the width even: 50 percent of 1001 is trunc(250.25) * 2 =
    // 500. Values above 400 count as 400, as in resized_size.
    return "scale=trunc(iw*" + std::to_string(std::min<uint32_t>(resize.value, 400)) + "/200)*2:-2:flags=lanczos";
  }
  return std::nullopt;
}

FfmpegSource parse_probe_streams(std::string_view output) {
  std::vector<StreamLine> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    if (auto line = parse_stream_line(trim_space(output.substr(start, end - start)))) lines.push_back(*line);
    start = end + 1;
  }
  const StreamLine* main = nullptr;
  for (const auto& s : lines) {
    if (s.pix_fmt.starts_with("gray")) continue;
    // Strictly greater, so the first of equal streams wins. Given a one-frame yuv420p stream 0
    // with grey stream 1, and a 24-frame yuv420p stream 2 with grey stream 3, main becomes 2 and
    // the alpha search below settles on 3.
    if (!main || frame_weight(s) > frame_weight(*main)) main = &s;
  }
  if (!main) return {};
  const std::string label = "0:" + std::to_string(main->index);
  // A yuva stream carries its own alpha, so no grey stream is looked for.
  if (main->pix_fmt.starts_with("yuva")) return {label, std::nullopt, true};
  const StreamLine* alpha = find_alpha(lines, *main, true);
  if (!alpha) alpha = find_alpha(lines, *main, false);
  if (!alpha) return {label, std::nullopt, false};
  return {label, "0:" + std::to_string(alpha->index), true};
}

FfmpegSource ffprobe_streams(const std::string& source, const JobHooks* hooks) {
  auto ffprobe = locate_tool("ffprobe");
  if (!ffprobe) return {};
  ProgramOptions options;
  options.timeout = kProbeTimeout;
  options.hooks = hooks;
  options.max_output = 256 * 1024;
  options.max_error = 16 * 1024;
  // p=0 leaves out the section name, so a line holds just the key=value fields that
  // parse_stream_line splits at the bars.
  auto run = run_program(*ffprobe,
                         {"-v", "error", "-select_streams", "v", "-show_entries", "stream=index,pix_fmt,nb_frames",
                          "-of", "compact=p=0", ffmpeg_file_arg(source)},
                         options);
  if (!run) return {};
  return parse_probe_streams(utf8_lossy(run.value().out));
}

Status encode_avif_ffmpeg(const std::string& input, const std::string& output, uint8_t quality, bool alpha,
                          const JobHooks* hooks) {
  return run_ffmpeg_to(input, avif_still_args(quality, alpha), output, hooks);
}

Status encode_animation_ffmpeg(const std::string& input, const std::string& output, std::string_view format,
                               uint8_t quality, const FfmpegSource& source,
                               const std::optional<std::string>& extra_filter, const JobHooks* hooks) {
  // A missing ffmpeg is named before an unknown format.
  if (auto ffmpeg = require_ffmpeg(); !ffmpeg) {
    ::unlink(output.c_str());
    return ffmpeg.error();
  }
  auto args = animation_args(format, quality, source, extra_filter);
  if (!args) {
    ::unlink(output.c_str());
    return args.error();
  }
  return run_ffmpeg_to(input, std::move(args.value()), output, hooks);
}

Result<imaging::Image> decode_avif_frame(const std::string& source, const JobHooks* hooks) {
  auto folder = parent_folder(source);
  if (!folder) return Error::msg(kNoParentFolder);
  const FfmpegSource streams = ffprobe_streams(source, hooks);
  // The png extension selects ffmpeg's PNG output. For photo.avif the name is .photo.tmp.png, or
  // .photo.tmp (1).png when that is taken.
  auto frame = reserve_output_path(*folder, "." + name_stem(last_component(source)) + ".tmp", "png");
  if (!frame) return frame.error();
  const std::string graph = source_stage(streams) + "[v]";
  Status ran = run_ffmpeg_to(source, {"-filter_complex", graph, "-map", "[v]", "-frames:v", "1"}, frame.value(),
                             hooks);
  // The PNG is decoded into memory before the unlink below; after a failed run, ffmpeg's error
  // becomes the result instead.
  Result<imaging::Image> image = ran ? read_frame_file(frame.value()) : Result<imaging::Image>(ran.error());
  ::unlink(frame.value().c_str());
  return image;
}

}  // namespace bm
