#include "convert/convert_image.h"

#include <unistd.h>

#include <algorithm>

#include "base/path_codec.h"
#include "base/write_atomically.h"
#include "convert/convert_outputs.h"
#include "convert/convert_run.h"
#include "convert/convert_tools.h"
#include "convert/convert_video_args.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/resample.h"

namespace bm {
namespace {

using Args = std::vector<std::string>;

Result<std::string> encode_in_process(const imaging::Image& image, const std::string& format,
                                      const std::vector<uint32_t>& ico_sizes, uint8_t quality) {
  imaging::Outcome<std::string> bytes = imaging::Outcome<std::string>::failure(unsupported_target(format));
  if (format == "jpeg") bytes = imaging::encode_jpeg(imaging::to_rgb8(image), normalised_quality(quality));
  else if (format == "png") bytes = imaging::encode_png(image);
  else if (format == "webp") bytes = imaging::encode_webp(image, 100, true);
  else if (format == "gif") bytes = imaging::encode_gif(image);
  else if (format == "bmp") bytes = imaging::encode_bmp(image);
  else if (format == "ico") bytes = imaging::encode_ico(image, ico_sizes);
  if (!bytes) return Error::msg(bytes.error());
  return std::move(bytes.value());
}

// AVIF and WebM: the picture as a temporary PNG beside the output, which
// ffmpeg turns into the output; the PNG never outlives the call.
Status encode_through_ffmpeg(const imaging::Image& image, const std::string& format, uint8_t quality,
                             const std::string& output) {
  auto folder = parent_folder(output);
  if (!folder) return Error::msg(kNoParentFolder);
  auto ffmpeg = require_ffmpeg();
  if (!ffmpeg) return ffmpeg.error();
  std::string stem = name_stem(last_component(output));
  if (stem.empty()) stem = "image";
  auto temp = reserve_output_path(*folder, "." + stem + ".tmp", "png");
  if (!temp) return temp.error();
  const bool alpha = imaging::has_alpha(image.format);
  Status done;
  if (std::string error = imaging::write_png_file(image, temp.value()); !error.empty()) {
    done = Error::msg(error);
  } else {
    Args args = ffmpeg_head(temp.value());
    for (auto& arg : format == "avif" ? avif_still_args(quality, alpha) : webm_still_args(quality, alpha)) {
      args.push_back(std::move(arg));
    }
    // The caller removes the output when this fails.
    done = run_ffmpeg_into(FfmpegJob{ffmpeg.value(), std::move(args), output, nullptr, {}});
  }
  ::unlink(temp.value().c_str());
  return done;
}

}  // namespace

Resize resize_from_json(const Json& value) {
  Resize resize;
  if (!value.is_object()) return resize;
  const std::string mode = value.value("mode", "none");
  if (mode == "percent") resize.mode = Resize::Mode::Percent;
  if (mode == "max") resize.mode = Resize::Mode::Max;
  if (resize.mode != Resize::Mode::None) resize.value = value.at("value").get<uint32_t>();
  return resize;
}

void resized_size(const Resize& resize, uint32_t width, uint32_t height, uint32_t& out_w, uint32_t& out_h) {
  out_w = width;
  out_h = height;
  if (resize.mode == Resize::Mode::None || resize.value == 0) return;
  uint64_t w = width, h = height;
  if (resize.mode == Resize::Mode::Percent) {
    const uint64_t p = std::min<uint64_t>(resize.value, 400);
    w = w * p / 100;
    h = h * p / 100;
  } else {
    const uint64_t longer = std::max(w, h);
    if (longer <= resize.value) return;
    w = w * resize.value / longer;
    h = h * resize.value / longer;
  }
  out_w = uint32_t(std::max<uint64_t>(w, 1));
  out_h = uint32_t(std::max<uint64_t>(h, 1));
}

std::string target_extension(std::string_view format) {
  if (format == "jpeg") return "jpg";
  for (const char* same : {"gif", "bmp", "ico", "avif", "webm", "webp"}) {
    if (format == same) return same;
  }
  return "png";
}

bool is_image_target(std::string_view format) {
  for (const char* known : {"png", "jpeg", "webp", "gif", "bmp", "ico", "avif", "webm"}) {
    if (format == known) return true;
  }
  return false;
}

std::string unsupported_target(std::string_view format) {
  return "지원하지 않는 대상 형식: " + std::string(format);
}

Status save_converted_image(const imaging::Image& image, const std::string& format,
                            const std::vector<uint32_t>& ico_sizes, uint8_t quality, const std::string& output) {
  Status done;
  if (format == "avif" || format == "webm") {
    done = encode_through_ffmpeg(image, format, quality, output);
  } else if (auto bytes = encode_in_process(image, format, ico_sizes, quality); !bytes) {
    done = bytes.error();
  } else {
    done = write_atomically(output, bytes.value());
  }
  if (!done) ::unlink(output.c_str());
  return done;
}

Result<std::string> convert_one_image(std::string_view bytes, const std::string& folder, const std::string& stem,
                                      const std::string& format, const std::vector<uint32_t>& ico_sizes,
                                      uint8_t quality, const Resize& resize) {
  const auto kind = imaging::sniff_format(bytes);
  if (!kind) return Error::msg("디코드 실패: unsupported image format");
  auto decoded = imaging::decode(*kind, bytes);
  if (!decoded) return Error::msg("디코드 실패: " + decoded.error());
  imaging::Image image = std::move(decoded.value().image);
  if (format != "ico") {
    uint32_t w = 0, h = 0;
    resized_size(resize, image.width, image.height, w, h);
    if (w != image.width || h != image.height) image = imaging::resize_lanczos3(image, w, h);
  }
  if (!is_image_target(format)) return Error::msg(unsupported_target(format));
  auto output = reserve_output_path(folder, stem, target_extension(format));
  if (!output) return output.error();
  if (Status saved = save_converted_image(image, format, ico_sizes, quality, output.value()); !saved) {
    return saved.error();
  }
  return encode_path(output.value());
}

Args avif_still_args(uint8_t quality, bool alpha) {
  const int q = normalised_quality(quality);
  Args args;
  if (alpha) {
    args = {"-filter_complex", "[0:v]format=yuva420p,split[m][t];[t]alphaextract[a]", "-map", "[m]", "-map", "[a]"};
  }
  for (const char* arg : {"-c:v", "libaom-av1", "-still-picture", "1", "-crf"}) args.push_back(arg);
  args.push_back(crf_text(q, 35, 55));
  for (const char* arg : {"-b:v", "0", "-cpu-used", "6"}) args.push_back(arg);
  if (alpha) {
    for (const char* arg : {"-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray"}) args.push_back(arg);
  } else {
    args.insert(args.end(), {"-pix_fmt", "yuv420p"});
  }
  return args;
}

Args webm_still_args(uint8_t quality, bool alpha) {
  const int q = normalised_quality(quality);
  return {"-filter_complex", "[0:v:0]null[v]", "-map", "[v]", "-c:v", "libvpx-vp9", "-crf", crf_text(q, 28, 48),
          "-b:v", "0", "-row-mt", "1", "-pix_fmt", alpha ? "yuva420p" : "yuv420p", "-an"};
}

}  // namespace bm
