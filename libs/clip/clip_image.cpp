/*
 * Makes, shrinks and compares RGBA8 pictures. The comparison halves a render repeatedly through
 * the same downscaling until it reaches the preview's width, then counts the pixels that look
 * different over white.
 */
#include "clip/clip_image.h"

#include <algorithm>
#include <cstdlib>

namespace clip {

RgbaImage fill_image(uint32_t width, uint32_t height, Rgba color) {
  RgbaImage image{width, height, {}};
  // Widened first, since 70000 × 70000 would wrap in 32 bits.
  const size_t pixels = size_t(width) * height;
  image.pixels.resize(pixels * 4);
  uint8_t* p = image.pixels.data();
  for (size_t i = 0; i < pixels; ++i, p += 4) p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
  return image;
}

RgbaImage downscale_half(const RgbaImage& image) {
  const uint32_t w = image.width, h = image.height;
  // Nothing to average: a picture without pixels, or with fewer than it claims.
  if (w == 0 || h == 0 || image.pixels.size() < size_t(w) * h * 4) return image;
  RgbaImage out{std::max(w / 2, 1u), std::max(h / 2, 1u), {}};
  out.pixels.resize(size_t(out.width) * out.height * 4);
  const uint8_t* src = image.pixels.data();
  uint8_t* dst = out.pixels.data();
  for (uint32_t y = 0; y < out.height; ++y) {
    // The clamp matters for a side of 1, where the single row or column is counted twice. With an
    // odd side the last one is dropped: 5 columns become 2, from columns 0 to 3.
    const size_t rows[2] = {std::min(2 * y, h - 1), std::min(2 * y + 1, h - 1)};
    for (uint32_t x = 0; x < out.width; ++x, dst += 4) {
      const size_t columns[2] = {std::min(2 * x, w - 1), std::min(2 * x + 1, w - 1)};
      uint32_t sum[3] = {0, 0, 0}, alpha = 0;
      for (size_t r : rows) {
        for (size_t c : columns) {
          const uint8_t* p = src + (r * w + c) * 4;
          for (int k = 0; k < 3; ++k) sum[k] += uint32_t(p[k]) * p[3];
          alpha += p[3];
        }
      }
      if (alpha == 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
        continue;
      }
      // Weighting by alpha keeps transparent pixels from tinting the result. One opaque pixel of
      // red 200 beside three transparent ones gives (51000 + 127) / 255 = 200, with alpha (255 +
      // 2) / 4 = 64.
      for (int k = 0; k < 3; ++k) dst[k] = uint8_t((sum[k] + alpha / 2) / alpha);
      dst[3] = uint8_t((alpha + 2) / 4);
    }
  }
  return out;
}

namespace {

// Over white: (c·a + 255·(255 − a)) / 255 for R, G and B.
uint8_t on_white(uint8_t c, uint8_t a) { return uint8_t((uint32_t(c) * a + 255u * (255u - a)) / 255u); }

}  // namespace

bool render_matches_preview(const RgbaImage& render, const RgbaImage& preview) {
  const uint32_t pw = preview.width, ph = preview.height;
  // An empty preview would never stop the halving.
  if (pw == 0 || ph == 0) return false;
  RgbaImage reduced = downscale_half(render);
  while (reduced.width > pw && reduced.width / 2 >= pw) reduced = downscale_half(reduced);
  // The halving follows the width alone, so a different aspect ratio shows up here as a height
  // that does not match.
  if (reduced.width != pw || reduced.height != ph) return false;
  const size_t count = std::min(reduced.pixels.size(), preview.pixels.size()) / 4;
  uint64_t differing = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* a = &reduced.pixels[4 * i];
    const uint8_t* b = &preview.pixels[4 * i];
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(on_white(a[c], a[3])) - int(on_white(b[c], b[3]))) > 16) {
        ++differing;
        break;
      }
    }
  }
  // Strictly fewer: a 500 × 400 preview passes with 19 differing pixels and fails with 20. At
  // 10000 pixels or fewer, a single one fails it.
  return differing * 10000 < uint64_t(pw) * ph;
}

}  // namespace clip
