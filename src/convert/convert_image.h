#pragma once
// Single images: decoded, resized, encoded for a target format and written
// beside their source under a free, reserved name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_hooks.h"
#include "base/json.h"
#include "base/result.h"
#include "imaging/decode.h"
#include "imaging/image.h"

namespace bm {

// How a conversion decodes its source: the default limits, with JPEG chroma
// upsampled smoothly (a converted picture is kept, not glanced at).
inline const imaging::DecodeOptions kConversionDecode{imaging::kDefaultMaxImageBytes, std::nullopt, true};

struct Resize {
  enum class Mode { None, Percent, Max };
  Mode mode = Mode::None;
  uint32_t value = 0;
};

// The checked argument ({"mode","value"} or null).
Resize resize_from_json(const Json& value);
// The size after the resize rule; the same size means no resampling.
void resized_size(const Resize& resize, uint32_t width, uint32_t height, uint32_t& out_w, uint32_t& out_h);
// The picture at its resized size (Lanczos-3, its own pixel format), or
// unchanged when the size stays.
imaging::Image apply_resize(const Resize& resize, imaging::Image image);
// Whether a resize leaves every picture at its size.
bool resize_keeps_size(const Resize& resize);

// Every pixel over opaque white: (c·a + 255·(255 − a)) / 255, rounded down;
// 8-bit RGB.
imaging::Image flatten_on_white(const imaging::Image& image);

// "jpeg" → "jpg"; gif, bmp, ico, avif, webm, webp themselves; anything else "png".
std::string target_extension(std::string_view format);
// Whether a format name is one the image writers know (exact, case-sensitive).
bool is_image_target(std::string_view format);
std::string unsupported_target(std::string_view format);

// What a target is made with, besides its format.
struct EncodeOptions {
  std::string format;
  std::vector<uint32_t> ico_sizes;
  uint8_t quality = 90;
};

// Encodes and writes `image` at `output` (reserved by the caller, replaced
// whole when done; removed on failure). `hooks` lets a cancel stop ffmpeg.
Status save_converted_image(const imaging::Image& image, const std::string& format,
                            const std::vector<uint32_t>& ico_sizes, uint8_t quality, const std::string& output,
                            const JobHooks* hooks = nullptr);

// Reserves "{stem}.{ext}" or its next free variant in `folder` and writes
// the picture there; answers the path (bytes, as the system names it).
Result<std::string> write_converted(const imaging::Image& image, const std::string& folder, std::string_view stem,
                                    const EncodeOptions& target, const JobHooks* hooks = nullptr);

// Decode, resize (never for "ico"), then write_converted. Answers the path
// as the page reads paths.
Result<std::string> convert_one_image(std::string_view bytes, const std::string& folder, const std::string& stem,
                                      const std::string& format, const std::vector<uint32_t>& ico_sizes,
                                      uint8_t quality, const Resize& resize, const JobHooks* hooks = nullptr);

}  // namespace bm
