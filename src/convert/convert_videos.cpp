/*
 * Converts videos one by one by running ffmpeg on each and turning its progress lines into
 * percentages. convert_videos_job hands each source to convert_one, which checks the file,
 * reserves the output name, asks ffprobe for the duration and then runs the command from
 * video_command. The duration serves progress only, so a conversion goes on without it. The
 * original is moved to the Trash after its output is complete.
 */
#include "convert/convert_videos.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <optional>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/run_program.h"
#include "base/utf8.h"
#include "convert/convert_run.h"
#include "convert/convert_tools.h"
#include "fsops/fsops_write.h"
#include "regfile/regular_file.h"

namespace bm {
namespace {

constexpr std::chrono::seconds kProbeTimeout{30};

// The whole text must be a number: "12.5" passes, while "12.5s" and "N/A" give nothing. from_chars
// ignores the locale, so the decimal point is read the same on every system.
std::optional<double> parse_number(std::string_view text) {
  text = trim_space(text);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Seconds, when ffprobe is there and knows them.
std::optional<double> probe_duration(const std::string& source, const JobHooks& hooks) {
  auto ffprobe = locate_tool("ffprobe");
  if (!ffprobe) return std::nullopt;
  ProgramOptions options;
  options.timeout = kProbeTimeout;
  options.hooks = &hooks;
  options.max_output = 64 * 1024;
  options.max_error = 64 * 1024;
  auto run = run_program(*ffprobe,
                         {"-v", "error", "-show_entries", "format=duration", "-of",
                          "default=noprint_wrappers=1:nokey=1", ffmpeg_file_arg(source)},
                         options);
  if (!run) return std::nullopt;
  auto seconds = parse_number(utf8_lossy(run.value().out));
  // Written as a negated comparison so that NaN is refused along with zero and negatives;
  // percent_reporter divides by this value.
  if (!seconds || !(*seconds > 0)) return std::nullopt;
  return seconds;
}

// -nostdin keeps ffmpeg from reading the terminal, and -progress pipe:1 puts the key=value lines
// for percent_reporter on standard output. -loglevel error keeps routine messages out of the error
// output, whose last line becomes the failure message.
std::vector<std::string> video_command(const std::string& source, const VideoOpts& opts) {
  std::vector<std::string> args{"-y",       "-nostdin", "-hide_banner", "-loglevel", "error", "-progress",
                                "pipe:1",   "-nostats", "-i",           ffmpeg_file_arg(source)};
  for (auto& arg : build_video_args(opts)) args.push_back(std::move(arg));
  return args;
}

// The strings are borrowed from the callback in convert_videos_job, so a step is valid only while
// that source is being converted.
struct SourceStep {
  const std::string& source;
  const std::string& name;  // as the page shows it
  uint64_t index;
  uint64_t total;
};

// "{name} · {p}%" from ffmpeg's "out_time_us=" lines, once the duration is known.
std::function<void(std::string_view)> percent_reporter(const SourceStep& step, std::optional<double> duration,
                                                       const JobHooks& hooks) {
  // `step` and `hooks` are captured by reference, so the reporter must not be called after
  // convert_one has returned. The duration is copied.
  return [&step, duration, &hooks](std::string_view line) {
    // 12 is the length of "out_time_us=", so the substr below starts at the value.
    if (!duration || line.size() < 12 || !line.starts_with("out_time_us=")) return;
    auto us = parse_number(line.substr(12));
    if (!us) return;
    // The value is in microseconds: 5000000 with a duration of 20 seconds gives 25 percent. The
    // clamp covers a negative start time and output running past the probed duration.
    const double percent = std::clamp(*us / 1e6 / *duration * 100, 0.0, 100.0);
    hooks.progress(step.name + " · " + std::to_string(static_cast<long long>(std::nearbyint(percent))) + "%",
                   step.index, step.total);
  };
}

// The output's path, or the message of this source's failure.
Result<std::string> convert_one(const SourceStep& step, const VideoOpts& opts, const JobHooks& hooks) {
  auto folder = parent_folder(step.source);
  if (!folder) return Error::msg(kNoParentFolder);
  const std::string file = last_component(step.source);
  if (file.empty()) return Error::msg(kUnreadableName);
  // ffprobe and ffmpeg would wait on a FIFO and read a device without end.
  if (int err = regfile::check_regular_file(step.source)) return Error::msg(os_error_text(err));
  // From here on a file may hold the reserved name, so a failure has to remove it: the
  // missing-ffmpeg branch does so itself, and run_ffmpeg_into does it for its own errors.
  auto output = reserve_output_path(*folder, name_stem(file), opts.format);
  if (!output) return output.error();
  const auto duration = probe_duration(step.source, hooks);
  auto ffmpeg = require_ffmpeg();
  if (!ffmpeg) {
    ::unlink(output.value().c_str());
    return ffmpeg.error();
  }
  FfmpegJob job{ffmpeg.value(), video_command(step.source, opts), output.value(), &hooks,
                percent_reporter(step, duration, hooks)};
  if (Status done = run_ffmpeg_into(job); !done) return done.error();
  return output.value();
}

}  // namespace

// Failure to trash is reported as this source's error, with wording that tells it apart from a
// failed conversion.
Status trash_original(const std::string& source) {
  auto moved = fsops::move_to_trash({source});
  if (!moved) return Error::msg("원본 삭제 실패: " + moved.message());
  return {};
}

Result<ConvResult> convert_videos_job(const std::vector<std::string>& sources, const VideoOpts& opts,
                                      const JobHooks& hooks) {
  using Outputs = Result<std::vector<std::string>>;
  return convert_each(sources, hooks, [&](const std::string& source, const std::string& name, uint64_t index,
                                          uint64_t total) -> Outputs {
    SourceStep step{source, name, index, total};
    auto output = convert_one(step, opts, hooks);
    if (!output) return output.error();
    // A cancel that arrives after ffmpeg has finished still keeps the original; the finished
    // output stays as well.
    if (opts.delete_original && !hooks.cancelled()) {
      if (Status trashed = trash_original(source); !trashed) return trashed.error();
    }
    // The path is encoded only for the answer to the page; the file operations above use the raw
    // one.
    return std::vector<std::string>{encode_path(output.value())};
  });
}

}  // namespace bm
