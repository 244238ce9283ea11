#pragma once
// The pixel work of a render, spread over every worker thread: a layer's
// tiles inflated and drawn straight onto the picture below (no surface of
// the layer's own), masks laid out, whole pictures blended in bands of
// rows. Tiles and bands are independent, so the result is the same for
// any number of threads; a failure is the one of the first tile in order.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "clip/clip_blend.h"
#include "clip/clip_image.h"
#include "clip/clip_tiles.h"
#include "clip/clip_workers.h"

namespace clip {

int64_t add_saturating(int64_t a, int64_t b);

// Where a w × h surface placed at (x, y) meets a W × H picture.
struct Overlap {
  int64_t x0, x1, y0, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};
Overlap overlap(int64_t x, int64_t y, uint32_t w, uint32_t h, uint32_t W, uint32_t H);

class TilePasses {
 public:
  // `cancelled` is asked from every worker, once per tile or band.
  TilePasses(const ClipLimits& limits, std::function<bool()> cancelled, unsigned threads);

  // Whether the render was cancelled (asking once more); it stays so.
  bool cancelled();

  // Where a layer's pixels go: copied into a picture of its own, or
  // blended onto the picture below.
  struct Sink {
    RgbaImage* target = nullptr;
    bool copy = false;
    BlendMode mode = BlendMode::Normal;
    uint32_t opacity = 256;
    bool clip = false;
  };

  // The surface placed at (x, y) on the sink's picture, its alpha scaled by
  // `mask` (one byte per picture pixel) when there is one.
  ClipStatus draw_surface(const TiledSurface& surface, int64_t x, int64_t y, const std::vector<uint8_t>* mask,
                          const Sink& sink);
  // A single-channel surface placed at (x, y) on a plane of `width` bytes a row.
  ClipStatus draw_mask(const TiledSurface& surface, int64_t x, int64_t y, std::vector<uint8_t>& plane, uint32_t width);
  // `source` blended onto `destination`, both of the same size.
  ClipStatus blend_picture(RgbaImage& destination, const RgbaImage& source, BlendMode mode, uint32_t opacity, bool clip);
  // Every alpha of `image` scaled by the plane's byte at the same place.
  ClipStatus apply_mask(RgbaImage& image, const std::vector<uint8_t>& plane);

 private:
  using Task = std::function<ClipStatus(size_t index, unsigned worker)>;
  // Runs every task; answers the failure of the first failing task in
  // order, or the cancel.
  ClipStatus for_each(size_t count, const Task& task);
  // Bands of whole rows of a picture of `width` × `height`.
  ClipStatus for_each_band(uint32_t width, uint32_t height, const std::function<void(size_t from, size_t to)>& rows);

  const ClipLimits& limits_;
  std::function<bool()> ask_cancelled_;
  std::atomic<bool> cancelled_{false};
  Workers workers_;
  std::vector<std::vector<uint8_t>> inflated_;  // one tile buffer per worker
  std::vector<std::vector<uint8_t>> rows_;      // one RGBA row per worker
};

ClipError render_cancelled();

}  // namespace clip
