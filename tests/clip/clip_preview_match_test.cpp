// A render of a canvas against the preview the document keeps: halved down
// to the preview's size and compared pixel by pixel over white.
#include <gtest/gtest.h>

#include "clip/clip_image.h"

namespace clip {
namespace {

RgbaImage filled(uint32_t w, uint32_t h, Rgba colour) { return fill_image(w, h, colour); }

TEST(ClipPreviewMatch, RenderReducedAndCompared) {
  // 4000 × 1000 halves to 1000 × 250, once, then stops at the preview's width.
  const RgbaImage render = filled(4000, 1000, {10, 20, 30, 255});
  RgbaImage preview = filled(1000, 250, {10, 20, 30, 255});
  EXPECT_TRUE(render_matches_preview(render, preview));
  // 250,000 pixels: 24 may differ, 25 may not.
  for (int i = 0; i < 25; ++i) preview.pixels[4 * i * 97] = 60;
  EXPECT_FALSE(render_matches_preview(render, preview));
  preview.pixels[0] = 10;
  EXPECT_TRUE(render_matches_preview(render, preview));
  // Differences of 16 pass; transparent pixels meet over white.
  RgbaImage close = filled(1000, 250, {26, 36, 46, 255});
  EXPECT_TRUE(render_matches_preview(render, close));
  EXPECT_TRUE(render_matches_preview(filled(8, 8, {0, 0, 0, 0}), filled(4, 4, {255, 0, 9, 0})));
  // Sizes that the halving cannot reach, and an empty preview.
  EXPECT_FALSE(render_matches_preview(render, filled(999, 250, {10, 20, 30, 255})));
  EXPECT_FALSE(render_matches_preview(filled(8, 6, {}), filled(5, 3, {})));
  EXPECT_FALSE(render_matches_preview(filled(1, 1, {}), RgbaImage{}));
}

TEST(ClipPreviewMatch, OneMillionPixels) {
  const RgbaImage render = filled(2000, 2000, {200, 100, 50, 255});
  RgbaImage preview = filled(1000, 1000, {200, 100, 50, 255});
  for (int i = 0; i < 99; ++i) preview.pixels[4 * size_t(i) * 1001 + 1] = 0;
  EXPECT_TRUE(render_matches_preview(render, preview));
  preview.pixels[4 * size_t(999999) + 2] = 255;
  EXPECT_FALSE(render_matches_preview(render, preview));
}

}  // namespace
}  // namespace clip
