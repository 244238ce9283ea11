/*
 * Turns image bytes into a file of another format: convert_one_image detects and decodes the
 * source, resizes it, and hands it to write_converted, which reserves a free name and has
 * save_converted_image fill it. Most formats are encoded in memory and written in one atomic step,
 * while AVIF and WebM go through a temporary PNG and ffmpeg. The reserved file is empty until the
 * result replaces it, so a failure after the reservation has to remove it.
 */
#include "convert/convert_image.h"

#include <unistd.h>

#include <algorithm>

#include "base/path_codec.h"
#include "base/write_atomically.h"
#include "convert/convert_ffmpeg_image.h"
#include "convert/convert_outputs.h"
#include "convert/convert_tools.h"
#include "convert/convert_video_args.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/resample.h"

namespace bm {
namespace {

Result<std::string> encode_in_process(const imaging::Image& image, const std::string& format,
                                      const std::vector<uint32_t>& ico_sizes, uint8_t quality) {
  // Starts out as the failure for an unknown format, so a name that matches no branch below falls
  // through to that message. The quality argument reaches JPEG alone; WebP gets fixed settings.
  imaging::Outcome<std::string> bytes = imaging::Outcome<std::string>::failure(unsupported_target(format));
  if (format == "jpeg") bytes = imaging::encode_jpeg(imaging::to_rgb8(image), normalised_quality(quality));
  else if (format == "png") bytes = imaging::encode_png_compact(image);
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
                             const std::string& output, const JobHooks* hooks) {
  auto folder = parent_folder(output);
  // The early returns leave the output in place; save_converted_image, the caller, removes it on
  // any failure.
  if (!folder) return Error::msg(kNoParentFolder);
  if (auto ffmpeg = require_ffmpeg(); !ffmpeg) return ffmpeg.error();
  std::string stem = name_stem(last_component(output));
  if (stem.empty()) stem = "image";
  auto temp = reserve_output_path(*folder, "." + stem + ".tmp", "png");
  if (!temp) return temp.error();
  // Decided by the pixel format, not the pixels: an opaque picture stored with an alpha channel is
  // still encoded with an alpha plane.
  const bool alpha = imaging::has_alpha(image.format);
  Status done;
  if (std::string error = imaging::write_png_file(image, temp.value()); !error.empty()) {
    done = Error::msg(error);
  } else if (format == "avif") {
    done = encode_avif_ffmpeg(temp.value(), output, quality, alpha, hooks);
  } else {
    done = encode_animation_ffmpeg(temp.value(), output, "webm", quality, FfmpegSource{"0:v:0", std::nullopt, alpha},
                                   std::nullopt, hooks);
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
  // at() throws when "value" is absent and get when it is not a number, so the argument must have
  // been checked before. With mode "none" or an unknown mode the key is not read.
  if (resize.mode != Resize::Mode::None) resize.value = value.at("value").get<uint32_t>();
  return resize;
}

// Rounds down, then lifts a side of 0 to 1: a limit of 1000 turns 4000x3000 into 1000x750, and
// 3000x2 into 1000x1. The products are taken in 64 bits because a side times a large limit can
// pass 32. Unlike scale_filter, this does not force even sides.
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
    // A limit only shrinks; a picture already within it keeps its size.
    if (longer <= resize.value) return;
    w = w * resize.value / longer;
    h = h * resize.value / longer;
  }
  out_w = uint32_t(std::max<uint64_t>(w, 1));
  out_h = uint32_t(std::max<uint64_t>(h, 1));
}

// Answers without knowing any picture, so a non-zero limit gives false even if the pictures turn
// out to be smaller than it.
bool resize_keeps_size(const Resize& resize) {
  return resize.mode == Resize::Mode::None || resize.value == 0 ||
         (resize.mode == Resize::Mode::Percent && resize.value == 100);
}

imaging::Image apply_resize(const Resize& resize, imaging::Image image) {
  uint32_t w = 0, h = 0;
  resized_size(resize, image.width, image.height, w, h);
  if (w == image.width && h == image.height) return image;
  return imaging::resize_lanczos3(image, w, h);
}

imaging::Image flatten_on_white(const imaging::Image& image) {
  const imaging::Image rgba = imaging::to_rgba8(image);
  imaging::Image rgb = imaging::blank_image(rgba.width, rgba.height, imaging::PixelFormat::Rgb8);
  const size_t count = size_t(rgba.width) * rgba.height;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = rgba.pixels[4 * i + 3];
    for (int c = 0; c < 3; ++c) {
      // The sum is at most 255 * 255, so the quotient fits a byte. Full alpha returns the colour
      // itself and zero alpha gives 255; a colour of 200 at alpha 128 gives (25600 + 32385) / 255
      // = 227.
      rgb.pixels[3 * i + c] = uint8_t((rgba.pixels[4 * i + c] * a + 255 * (255 - a)) / 255);
    }
  }
  return rgb;
}

std::string target_extension(std::string_view format) {
  if (format == "jpeg") return "jpg";
  for (const char* same : {"gif", "bmp", "ico", "avif", "webm", "webp"}) {
    if (format == same) return same;
  }
  // Unknown names end up here too, so this cannot serve as a format check; write_converted asks
  // is_image_target first.
  return "png";
}

// This list has to agree with the branches of encode_in_process plus the two ffmpeg formats, avif
// and webm. The name is "jpeg"; "jpg" is refused.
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
                            const std::vector<uint32_t>& ico_sizes, uint8_t quality, const std::string& output,
                            const JobHooks* hooks) {
  Status done;
  if (format == "avif" || format == "webm") {
    done = encode_through_ffmpeg(image, format, quality, output, hooks);
  } else if (auto bytes = encode_in_process(image, format, ico_sizes, quality); !bytes) {
    done = bytes.error();
  } else {
    done = write_atomically(output, bytes.value());
  }
  // Without this a failed conversion would leave the empty reserved file beside the source.
  if (!done) ::unlink(output.c_str());
  return done;
}

Result<std::string> write_converted(const imaging::Image& image, const std::string& folder, std::string_view stem,
                                    const EncodeOptions& target, const JobHooks* hooks) {
  // Checked before the reservation, so an unknown format creates no file.
  if (!is_image_target(target.format)) return Error::msg(unsupported_target(target.format));
  auto output = reserve_output_path(folder, stem, target_extension(target.format));
  if (!output) return output.error();
  Status saved = save_converted_image(image, target.format, target.ico_sizes, target.quality, output.value(), hooks);
  if (!saved) return saved.error();
  return output.value();
}

Result<std::string> convert_one_image(std::string_view bytes, const std::string& folder, const std::string& stem,
                                      const std::string& format, const std::vector<uint32_t>& ico_sizes,
                                      uint8_t quality, const Resize& resize, const JobHooks* hooks) {
  // The format comes from the bytes, so a wrong extension on the source does not matter.
  const auto kind = imaging::sniff_format(bytes);
  if (!kind) return Error::msg("디코드 실패: unsupported image format");
  auto decoded = imaging::decode(*kind, bytes, kConversionDecode);
  if (!decoded) return Error::msg("디코드 실패: " + decoded.error());
  imaging::Image image = std::move(decoded.value().image);
  // Icon dimensions are governed by ico_sizes, so the resize is skipped for them.
  if (format != "ico") image = apply_resize(resize, std::move(image));
  auto output = write_converted(image, folder, stem, EncodeOptions{format, ico_sizes, quality}, hooks);
  if (!output) return output.error();
  return encode_path(output.value());
}

}  // namespace bm
