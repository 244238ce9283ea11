#include "clip/clip_render.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "clip/clip_blend.h"

namespace clip {

namespace {

int64_t add_saturating(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The buffers a render holds at once are counted against one budget, so a
// deep folder nesting or huge offscreens end in an error, not in an
// allocation the machine cannot make.
class Budget {
 public:
  explicit Budget(uint64_t limit) : limit_(limit) {}
  ClipStatus take(uint64_t bytes) {
    if (bytes > limit_ - live_) {
      return unsupported("rendering needs more than " + std::to_string(limit_ >> 20) + " MiB of image buffers");
    }
    live_ += bytes;
    return done();
  }
  void give(uint64_t bytes) { live_ -= bytes; }

 private:
  uint64_t limit_;
  uint64_t live_ = 0;
};

class Lease {
 public:
  Lease(Budget& budget, uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
  Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.bytes_ = 0; }
  Lease& operator=(Lease&&) = delete;
  ~Lease() {
    if (bytes_) budget_->give(bytes_);
  }

 private:
  Budget* budget_;
  uint64_t bytes_;
};

ClipResult<Lease> lease(Budget& budget, uint64_t bytes) {
  CLIP_TRY_STATUS(budget.take(bytes));
  return Lease(budget, bytes);
}

struct Picture {
  RgbaImage image;
  Lease lease;
};

// Where a w × h surface placed at (x, y) meets the canvas.
struct Overlap {
  int64_t x0, x1, y0, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Overlap overlap(int64_t x, int64_t y, uint32_t w, uint32_t h, uint32_t W, uint32_t H) {
  return {std::max<int64_t>(x, 0), std::min<int64_t>(add_saturating(x, w), W), std::max<int64_t>(y, 0),
          std::min<int64_t>(add_saturating(y, h), H)};
}

// Copies the overlap row by row; `bpp` bytes per pixel on both sides.
void place(const uint8_t* src, uint32_t w, int64_t x, int64_t y, uint8_t* dst, uint32_t W, const Overlap& o, size_t bpp) {
  for (int64_t Y = o.y0; Y < o.y1; ++Y) {
    const uint8_t* from = src + (size_t(Y - y) * w + size_t(o.x0 - x)) * bpp;
    std::memcpy(dst + (size_t(Y) * W + size_t(o.x0)) * bpp, from, size_t(o.x1 - o.x0) * bpp);
  }
}

// Blending a whole canvas is the bulk of a render; each pixel stands alone,
// so a large run is split among a few threads with the same result.
void blend_canvas(std::vector<uint8_t>& destination, const std::vector<uint8_t>& source, BlendMode mode, uint32_t opacity,
                  bool clip) {
  constexpr size_t kPixelsPerThread = 1 << 18;
  const size_t pixels = std::min(destination.size(), source.size()) / 4;
  const size_t threads = std::min<size_t>({size_t(std::max(1u, std::thread::hardware_concurrency())), 4, pixels / kPixelsPerThread + 1});
  const size_t share = pixels / threads + 1;
  auto part = [&](size_t k) {
    const size_t from = std::min(pixels, k * share), to = std::min(pixels, from + share);
    blend_pixels(std::span(destination).subspan(from * 4, (to - from) * 4), std::span(source).subspan(from * 4, (to - from) * 4),
                 mode, opacity, clip);
  };
  std::vector<std::thread> helpers;
  try {
    for (size_t k = 1; k < threads; ++k) helpers.emplace_back(part, k);
  } catch (const std::system_error&) {
    // No thread to spare: the parts not handed out are blended here.
    for (size_t k = helpers.size() + 1; k < threads; ++k) part(k);
  }
  part(0);
  for (auto& helper : helpers) helper.join();
}

class Renderer {
 public:
  Renderer(const ClipFile& file, uint32_t width, uint32_t height)
      : file_(file), W_(width), H_(height), budget_(file.limits.render_budget) {}

  ClipResult<Picture> blank() {
    auto held = lease(budget_, canvas_bytes());
    if (!held) return held.error();
    return Picture{RgbaImage{W_, H_, std::vector<uint8_t>(canvas_bytes())}, std::move(*held)};
  }

  ClipStatus composite(const std::vector<LayerNode>& nodes, RgbaImage& target) {
    for (size_t i = 0, j = 0; i < nodes.size(); i = j) {
      // A clipping group: the base and the clipped layers right above it.
      j = i + 1;
      while (j < nodes.size() && nodes[j].layer.clip) ++j;
      const ClipLayer& base = nodes[i].layer;
      if (!base.visible) continue;
      if (j == i + 1 && passes_through(base)) {
        CLIP_TRY_STATUS(composite(nodes[i].children, target));
        continue;
      }
      auto picture = render(nodes[i]);
      if (!picture) return picture.error();
      if (!*picture) continue;
      for (size_t k = i + 1; k < j; ++k) {
        if (!nodes[k].layer.visible) continue;
        auto clipped = render(nodes[k]);
        if (!clipped) return clipped.error();
        if (*clipped) blend_canvas((*picture)->image.pixels, (*clipped)->image.pixels, nodes[k].layer.blend_mode, nodes[k].layer.opacity, true);
      }
      blend_canvas(target.pixels, (*picture)->image.pixels, base.blend_mode, base.opacity, false);
    }
    return done();
  }

 private:
  static bool passes_through(const ClipLayer& l) {
    return l.kind == LayerKind::Folder && l.blend_mode == BlendMode::PassThrough && l.opacity == 256 && !l.mask_enabled;
  }

  uint64_t canvas_bytes() const { return uint64_t(W_) * H_ * 4; }

  ClipResult<std::optional<Picture>> render(const LayerNode& node) {
    std::optional<Picture> picture;
    switch (node.layer.kind) {
      case LayerKind::Root:
      case LayerKind::Folder: {
        auto folder = blank();
        if (!folder) return folder.error();
        CLIP_TRY_STATUS(composite(node.children, folder->image));
        picture.emplace(std::move(*folder));
        break;
      }
      case LayerKind::Paper: {
        auto held = lease(budget_, canvas_bytes());
        if (!held) return held.error();
        const Rgb c = node.layer.color.value_or(Rgb{255, 255, 255});
        picture.emplace(Picture{fill_image(W_, H_, {c.r, c.g, c.b, 255}), std::move(*held)});
        break;
      }
      default: {
        auto raster = render_raster(node.layer.main_id);
        if (!raster) return raster.error();
        if (!*raster) return std::optional<Picture>{};
        picture.emplace(std::move(**raster));
      }
    }
    if (node.layer.mask_enabled) CLIP_TRY_STATUS(apply_mask(node.layer.main_id, picture->image));
    return picture;
  }

  // The layer's row as stored (the tree may hold a later row of the same id).
  ClipResult<ClipLayer> stored_layer(int64_t id) {
    auto row = read_layer(file_, id);
    if (!row) return row.error();
    return decode_layer(*row);
  }

  // The base level of a mipmap chain, or none.
  ClipResult<std::optional<int64_t>> base_offscreen(int64_t mipmap) {
    if (mipmap == 0) return std::optional<int64_t>{};
    auto chain = resolve_mipmap(file_, mipmap);
    if (!chain) return chain.error();
    if (chain->empty()) return std::optional<int64_t>{};
    return std::optional<int64_t>(chain->front());
  }

  struct Surface {
    OffscreenAttribute attribute;
    OffscreenSurface surface;
    Lease lease;
  };

  ClipResult<Surface> read_surface(int64_t id, uint64_t bytes_per_pixel) {
    auto attribute = read_offscreen_attribute(file_, id);
    if (!attribute) return attribute.error();
    // Checked against the limits before the budget sees the product.
    if (attribute->width > file_.limits.max_side || attribute->height > file_.limits.max_side) {
      return unsupported("offscreen of " + std::to_string(attribute->width) + "x" + std::to_string(attribute->height) +
                         " is larger than this reader accepts");
    }
    auto held = lease(budget_, uint64_t(attribute->width) * attribute->height * bytes_per_pixel);
    if (!held) return held.error();
    auto surface = read_offscreen(file_, id);
    if (!surface) return surface.error();
    return Surface{std::move(*attribute), std::move(*surface), std::move(*held)};
  }

  ClipResult<std::optional<Picture>> render_raster(int64_t id) {
    auto layer = stored_layer(id);
    if (!layer) return layer.error();
    auto offscreen = base_offscreen(layer->render_mipmap);
    if (!offscreen) return offscreen.error();
    if (!*offscreen) return std::optional<Picture>{};
    // A mask surface turned to colour holds both forms for a moment.
    auto surface = read_surface(**offscreen, 5);
    if (!surface) return surface.error();
    const RgbaImage raster = surface_to_rgba(std::move(surface->surface));
    auto picture = blank();
    if (!picture) return picture.error();
    const int64_t x = add_saturating(layer->offset_x, layer->render_offscr_offset_x);
    const int64_t y = add_saturating(layer->offset_y, layer->render_offscr_offset_y);
    const Overlap o = overlap(x, y, raster.width, raster.height, W_, H_);
    if (!o.empty()) place(raster.pixels.data(), raster.width, x, y, picture->image.pixels.data(), W_, o, 4);
    return std::optional<Picture>(std::move(*picture));
  }

  ClipStatus apply_mask(int64_t id, RgbaImage& image) {
    auto layer = stored_layer(id);
    if (!layer) return layer.error();
    auto offscreen = base_offscreen(layer->mask_mipmap);
    if (!offscreen) return offscreen.error();
    if (!*offscreen) return done();
    auto surface = read_surface(**offscreen, 1);
    if (!surface) return surface.error();
    const OffscreenSurface& s = surface->surface;
    if (s.kind != OffscreenSurface::Kind::SingleChannel) return unsupported("mask surface is not single-channel");
    const OffscreenAttribute& a = surface->attribute;
    auto held = lease(budget_, uint64_t(W_) * H_);
    if (!held) return held.error();
    std::vector<uint8_t> mask(size_t(W_) * H_, a.init_color_present ? uint8_t(a.init_alpha_word >> 24) : 0);
    const int64_t x = add_saturating(add_saturating(layer->offset_x, layer->mask_offset_x), layer->mask_offscr_offset_x);
    const int64_t y = add_saturating(add_saturating(layer->offset_y, layer->mask_offset_y), layer->mask_offscr_offset_y);
    const Overlap o = overlap(x, y, s.width, s.height, W_, H_);
    if (!o.empty()) place(s.bytes.data(), s.width, x, y, mask.data(), W_, o, 1);
    const size_t n = std::min(image.pixels.size() / 4, mask.size());
    for (size_t i = 0; i < n; ++i) {
      uint8_t& alpha = image.pixels[4 * i + 3];
      alpha = uint8_t((uint32_t(alpha) * mask[i] + 127) / 255);
    }
    return done();
  }

  const ClipFile& file_;
  const uint32_t W_, H_;
  Budget budget_;
};

ClipResult<RgbaImage> render_document(const ClipFile& file) {
  auto canvas = read_canvas(file);
  if (!canvas) return canvas.error();
  auto rows = query_rows(file, "SELECT * FROM Layer ORDER BY rowid");
  if (!rows) return rows.error();
  LayerMap layers;
  for (const RowMap& row : *rows) {
    auto layer = decode_layer(row);
    if (!layer) return layer.error();
    layers.insert_or_assign(layer->main_id, std::move(*layer));
  }
  rows->clear();
  auto root = build_layer_tree(canvas->root_folder, layers);
  if (!root) return root.error();
  const ClipLimits& limits = file.limits;
  if (canvas->width > limits.max_side || canvas->height > limits.max_side ||
      uint64_t(canvas->width) * canvas->height > limits.max_pixels) {
    return unsupported("canvas of " + std::to_string(canvas->width) + "x" + std::to_string(canvas->height) +
                       " is larger than this reader accepts");
  }
  Renderer renderer(file, canvas->width, canvas->height);
  auto target = renderer.blank();
  if (!target) return target.error();
  CLIP_TRY_STATUS(renderer.composite(root->children, target->image));
  return std::move(target->image);
}

}  // namespace

RgbaImage surface_to_rgba(OffscreenSurface surface) {
  if (surface.kind == OffscreenSurface::Kind::Rgba) return std::move(surface.rgba);
  RgbaImage image{surface.width, surface.height, std::vector<uint8_t>(surface.bytes.size() * 4)};
  for (size_t i = 0; i < surface.bytes.size(); ++i) {
    uint8_t* p = &image.pixels[4 * i];
    p[0] = p[1] = p[2] = surface.bytes[i], p[3] = 255;
  }
  return image;
}

ClipResult<RgbaImage> render_clip(const ClipFile& file) {
  try {
    return render_document(file);
  } catch (const std::bad_alloc&) {
    return unsupported("not enough memory to render the document");
  }
}

}  // namespace clip
