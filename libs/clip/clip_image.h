#pragma once
// Pictures the CLIP reader hands out: 8-bit RGBA in packed rows.
#include <cstdint>
#include <vector>

namespace clip {

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4: R, G, B, A, rows top to bottom
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Every pixel `color`.
RgbaImage fill_image(uint32_t width, uint32_t height, Rgba color);

// Half size (each side at least 1), every pixel the alpha-weighted mean of a
// 2 × 2 block. An image with a side of 0 is returned as it is.
RgbaImage downscale_half(const RgbaImage& image);

// Whether a render of a canvas, halved down to the stored preview's size,
// looks like it: fewer than one pixel in ten thousand differs by more than
// 16 in a channel once both are laid over white.
bool render_matches_preview(const RgbaImage& render, const RgbaImage& preview);

}  // namespace clip
