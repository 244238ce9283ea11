/*
 * Runs the pixel work of a render on several threads. Drawing passes make one task of each surface
 * cell, and whole-picture passes split the image into bands of rows; both go through for_each,
 * which handles cancellation and picks the error to report. Each worker has its own inflate buffer
 * and row buffer, so tasks share only the image they write to. That image has no lock, so the
 * tasks of one pass must write to separate pixels.
 */
#include "clip/clip_tile_pass.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <span>

namespace clip {

namespace {

// About this many pixels make one band of a whole-picture pass.
constexpr size_t kBandPixels = 1 << 16;

// alpha × mask / 255, rounded.
inline uint8_t masked(uint8_t alpha, uint8_t mask) { return uint8_t((uint32_t(alpha) * mask + 127) / 255); }

void fill_row(uint8_t* row, size_t count, Rgba color) {
  for (size_t i = 0; i < count; ++i, row += 4) row[0] = color.r, row[1] = color.g, row[2] = color.b, row[3] = color.a;
}

// The first failure by task order, kept by whichever thread meets it.
class FirstFailure {
 public:
  // Tasks after a failed one need not run: their failure would not count.
  bool beyond(size_t index) const { return index > first_.load(std::memory_order_relaxed); }
  // Keeps the error with the lowest index. Tasks below a recorded failure still run, so the
  // reported error does not depend on which thread was faster. The index is compared under the
  // lock because another thread may have recorded one since beyond was asked.
  void record(size_t index, ClipError error) {
    std::lock_guard lock(mutex_);
    if (index >= first_.load(std::memory_order_relaxed)) return;
    first_.store(index, std::memory_order_relaxed);
    error_ = std::move(error);
  }
  bool failed() const { return first_.load() != std::numeric_limits<size_t>::max(); }
  const ClipError& error() const { return error_; }

 private:
  std::atomic<size_t> first_{std::numeric_limits<size_t>::max()};
  std::mutex mutex_;
  ClipError error_;
};

}  // namespace

// Addition overflows only when both operands have the same sign, so the sign of b tells which end
// to stop at.
int64_t add_saturating(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Clips a rectangle to the canvas as half-open ranges. With x = -10, w = 256 and W = 100 the
// columns are 0 to 100; with x = 300 they come out as 300 to 100, an inverted range that callers
// must test with empty() before computing sizes.
Overlap overlap(int64_t x, int64_t y, uint32_t w, uint32_t h, uint32_t W, uint32_t H) {
  return {std::max<int64_t>(x, 0), std::min<int64_t>(add_saturating(x, w), W), std::max<int64_t>(y, 0),
          std::min<int64_t>(add_saturating(y, h), H)};
}

ClipError render_cancelled() { return {ClipErrorKind::Cancelled, "rendering was stopped"}; }

// The per-worker buffers are sized from workers_, which therefore has to be initialised before
// them. A row buffer holds one tile row of RGBA.
TilePasses::TilePasses(const ClipLimits& limits, std::function<bool()> cancelled, unsigned threads)
    : limits_(limits), ask_cancelled_(std::move(cancelled)), workers_(threads), inflated_(workers_.size()),
      rows_(workers_.size(), std::vector<uint8_t>(size_t(kTileSide) * 4)) {}

// Once the callback has answered true the flag stays set, so later passes stop as well without
// asking again. The callback may be called from several threads at once.
bool TilePasses::cancelled() {
  if (cancelled_.load(std::memory_order_relaxed)) return true;
  if (ask_cancelled_ && ask_cancelled_()) cancelled_.store(true);
  return cancelled_.load(std::memory_order_relaxed);
}

ClipStatus TilePasses::for_each(size_t count, const Task& task) {
  FirstFailure failure;
  workers_.run(count, [&](size_t index, unsigned worker) {
    if (failure.beyond(index) || cancelled()) return;
    try {
      ClipStatus status = task(index, worker);
      // Exceptions are caught inside the task and recorded like any other failure, so they do not
      // leave the worker's function.
      if (!status) failure.record(index, status.error());
    } catch (const std::bad_alloc&) {
      failure.record(index, unsupported("not enough memory to render the document"));
    }
  });
  // Cancellation outranks a failure, since skipped tasks leave the image incomplete either way.
  if (cancelled_.load()) return render_cancelled();
  if (failure.failed()) return failure.error();
  return done();
}

ClipStatus TilePasses::for_each_band(uint32_t width, uint32_t height, const std::function<void(size_t, size_t)>& rows) {
  // A width of 1000 gives bands of 65 rows, so 200 rows make four bands, the last covering 195 to
  // 200. Pictures wider than kBandPixels get one row per band, and a height of 0 gives no bands.
  const size_t band = std::max<size_t>(1, kBandPixels / std::max<uint32_t>(width, 1));
  const size_t bands = (size_t(height) + band - 1) / band;
  return for_each(bands, [&](size_t index, unsigned) {
    rows(index * band, std::min(size_t(height), (index + 1) * band));
    return done();
  });
}

// Draws each cell from its tile, or from the fill colour when it has none, through a row buffer
// where the mask is applied before the row reaches the target. The mask is indexed like the
// target, one byte per canvas pixel.
ClipStatus TilePasses::draw_surface(const TiledSurface& surface, int64_t x, int64_t y, const std::vector<uint8_t>* mask,
                                    const Sink& sink) {
  const std::vector<SurfaceCell> cells = surface_cells(surface);
  const OffscreenAttribute& a = surface.attribute;
  const PixelLayout layout = surface.layout;
  const Rgba fill = fill_color(a, layout);
  // A mask surface painted as a layer is opaque grey (surface_to_rgba).
  const Rgba shown_fill = layout == PixelLayout::Mask8 ? Rgba{fill.a, fill.a, fill.a, 255} : fill;
  RgbaImage& target = *sink.target;
  const uint32_t W = target.width, H = target.height;
  return for_each(cells.size(), [&](size_t index, unsigned worker) -> ClipStatus {
    const SurfaceCell& cell = cells[index];
    const uint8_t* tile = nullptr;
    if (cell.tile) {
      std::vector<uint8_t>& buffer = inflated_[worker];
      auto length = inflate_tile_into(*cell.tile, limits_.max_tile_bytes, buffer);
      if (!length) return length.error();
      // An empty result leaves tile null, and the cell is painted with the fill. The length is
      // checked before any row is read from the buffer.
      if (*length) {
        CLIP_TRY_STATUS(check_tile_length(**length, layout, a));
        tile = buffer.data();
      }
    }
    // Transparent pixels blend to nothing.
    if (!tile && !sink.copy && shown_fill.a == 0) return done();
    const int64_t X = add_saturating(x, cell.x0), Y = add_saturating(y, cell.y0);
    const Overlap o = overlap(X, Y, cell.width, cell.height, W, H);
    if (o.empty()) return done();
    const size_t n = size_t(o.x1 - o.x0);
    uint8_t* row = rows_[worker].data();
    for (int64_t line = o.y0; line < o.y1; ++line) {
      // The overlap starts at or after X and Y, so both differences are valid positions inside the
      // tile.
      if (tile) tile_row_to_rgba(tile, layout, size_t(line - Y), size_t(o.x0 - X), n, row);
      else fill_row(row, n, shown_fill);
      const size_t at = size_t(line) * W + size_t(o.x0);
      if (mask) {
        const uint8_t* m = mask->data() + at;
        for (size_t i = 0; i < n; ++i) row[4 * i + 3] = masked(row[4 * i + 3], m[i]);
      }
      uint8_t* to = target.pixels.data() + at * 4;
      if (sink.copy) std::memcpy(to, row, n * 4);
      else blend_pixels(std::span(to, n * 4), std::span<const uint8_t>(row, n * 4), sink.mode, sink.opacity, sink.clip);
    }
    return done();
  });
}

// Copies mask tiles into a plane that the caller has already set to the fill value. The surface
// must be single-channel.
ClipStatus TilePasses::draw_mask(const TiledSurface& surface, int64_t x, int64_t y, std::vector<uint8_t>& plane,
                                 uint32_t width) {
  const std::vector<SurfaceCell> cells = surface_cells(surface);
  // The plane carries no height, so it is derived from the size; the test avoids dividing by a
  // width of 0.
  const uint32_t height = width ? uint32_t(plane.size() / width) : 0;
  return for_each(cells.size(), [&](size_t index, unsigned worker) -> ClipStatus {
    const SurfaceCell& cell = cells[index];
    // Where no tile paints, the plane already holds the surface's fill.
    if (!cell.tile) return done();
    std::vector<uint8_t>& buffer = inflated_[worker];
    auto length = inflate_tile_into(*cell.tile, limits_.max_tile_bytes, buffer);
    if (!length) return length.error();
    if (!*length) return done();
    CLIP_TRY_STATUS(check_tile_length(**length, surface.layout, surface.attribute));
    const int64_t X = add_saturating(x, cell.x0), Y = add_saturating(y, cell.y0);
    const Overlap o = overlap(X, Y, cell.width, cell.height, width, height);
    if (o.empty()) return done();
    for (int64_t line = o.y0; line < o.y1; ++line) {
      // Tile rows are kTileSide bytes apart even when the cell is narrower.
      std::memcpy(plane.data() + size_t(line) * width + size_t(o.x0), buffer.data() + size_t(line - Y) * kTileSide + size_t(o.x0 - X),
                  size_t(o.x1 - o.x0));
    }
    return done();
  });
}

// Both pictures must have the same size, as the destination's row length also cuts the source.
ClipStatus TilePasses::blend_picture(RgbaImage& destination, const RgbaImage& source, BlendMode mode, uint32_t opacity,
                                     bool clip) {
  const size_t row_bytes = size_t(destination.width) * 4;
  return for_each_band(destination.width, destination.height, [&](size_t from, size_t to) {
    const std::span<uint8_t> d = std::span(destination.pixels).subspan(from * row_bytes, (to - from) * row_bytes);
    const std::span<const uint8_t> s = std::span(source.pixels).subspan(from * row_bytes, (to - from) * row_bytes);
    blend_pixels(d, s, mode, opacity, clip);
  });
}

// Changes alpha only: alpha 200 under mask 128 becomes (25,600 + 127) / 255 = 100. The plane needs
// one byte per image pixel.
ClipStatus TilePasses::apply_mask(RgbaImage& image, const std::vector<uint8_t>& plane) {
  const size_t width = image.width;
  return for_each_band(image.width, image.height, [&](size_t from, size_t to) {
    for (size_t i = from * width; i < to * width; ++i) {
      uint8_t& alpha = image.pixels[4 * i + 3];
      alpha = masked(alpha, plane[i]);
    }
  });
}

}  // namespace clip
