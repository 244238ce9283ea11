#pragma once
// Single images: decoded, resized, encoded for a target format and written
// beside their source under a free, reserved name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "imaging/image.h"

namespace bm {

struct Resize {
  enum class Mode { None, Percent, Max };
  Mode mode = Mode::None;
  uint32_t value = 0;
};

// The checked argument ({"mode","value"} or null).
Resize resize_from_json(const Json& value);
// The size after the resize rule; the same size means no resampling.
void resized_size(const Resize& resize, uint32_t width, uint32_t height, uint32_t& out_w, uint32_t& out_h);

// "jpeg" → "jpg"; gif, bmp, ico, avif, webm, webp themselves; anything else "png".
std::string target_extension(std::string_view format);
// Whether a format name is one the image writers know (exact, case-sensitive).
bool is_image_target(std::string_view format);
std::string unsupported_target(std::string_view format);

// Encodes and writes `image` at `output` (reserved by the caller, replaced
// whole when done; removed on failure).
Status save_converted_image(const imaging::Image& image, const std::string& format,
                            const std::vector<uint32_t>& ico_sizes, uint8_t quality, const std::string& output);

// Decode, resize (never for "ico"), reserve "{stem}.{ext}" or its next free
// variant in `folder`, write. Answers the path as the page reads paths.
Result<std::string> convert_one_image(std::string_view bytes, const std::string& folder, const std::string& stem,
                                      const std::string& format, const std::vector<uint32_t>& ico_sizes,
                                      uint8_t quality, const Resize& resize);

// The still AVIF and the one-frame WebM of an image, through ffmpeg.
std::vector<std::string> avif_still_args(uint8_t quality, bool alpha);
std::vector<std::string> webm_still_args(uint8_t quality, bool alpha);

}  // namespace bm
