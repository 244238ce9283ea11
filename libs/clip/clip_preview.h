#pragma once
// The picture of the canvas a document carries (a PNG in CanvasPreview), and
// PNG bytes decoded to RGBA in every colour type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "clip/clip_file.h"
#include "clip/clip_image.h"

namespace clip {

struct ClipPreview {
  uint32_t width = 0;   // as stored in the row, not read from the PNG
  uint32_t height = 0;
  std::string png;      // never empty
};

// None when the table has no row or the row holds no image bytes.
ClipResult<std::optional<ClipPreview>> read_preview(const ClipFile& file);

ClipResult<RgbaImage> decode_png_rgba(std::string_view png);

}  // namespace clip
