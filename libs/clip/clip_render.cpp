/*
 * Renders a document in two stages: it reads the layer rows into a tree and estimates the work,
 * then composites the tree bottom to top onto a transparent canvas. Renderer decides what is drawn
 * where and in which order, and leaves the pixel loops to TilePasses. Canvas-sized buffers are
 * paid for from one Budget through Lease objects, which travel with the buffer they cover. Canvas
 * limits and the work estimate have to be checked before the first buffer is taken.
 */
#include "clip/clip_render.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "clip/clip_tile_pass.h"

namespace clip {

namespace {

// The buffers a render holds at once are counted against one budget, so a
// deep folder nesting or huge offscreens end in an error, not in an
// allocation the machine cannot make.
class Budget {
 public:
  explicit Budget(uint64_t limit) : limit_(limit) {}
  ClipStatus take(uint64_t bytes) {
    // Compared by subtraction because live_ + bytes could overflow; live_ never exceeds limit_, so
    // the difference cannot wrap. With a limit of 100 and 60 live, a request for 50 fails against
    // the 40 left.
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

// Gives its bytes back to the budget when destroyed. A move zeroes the source, so the bytes are
// returned once however often the lease changes hands. The budget has to outlive the lease.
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

// The one place that pairs take with a Lease. Callers do this before they allocate, so a refused
// buffer is never created.
ClipResult<Lease> lease(Budget& budget, uint64_t bytes) {
  CLIP_TRY_STATUS(budget.take(bytes));
  return Lease(budget, bytes);
}

// A canvas-sized image together with the lease that pays for it, so both end at the same time.
struct Picture {
  RgbaImage image;
  Lease lease;
};

// Stops at UINT64_MAX instead of wrapping, since a wrapped sum would look like little work and
// pass the limit.
uint64_t add_capped(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Kinds that render builds from children or a plain colour. Every other kind is drawn from its
// offscreen by draw_raster.
bool is_picture_kind(LayerKind kind) { return kind == LayerKind::Root || kind == LayerKind::Folder || kind == LayerKind::Paper; }

// Holds the state of one render. Its methods run on the calling thread and only TilePasses fans
// out, which is why budget_ and offscreen_work_ need no lock.
class Renderer {
 public:
  Renderer(const ClipFile& file, uint32_t width, uint32_t height, const RenderControl& control)
      : file_(file), W_(width), H_(height), budget_(file.limits.render_budget),
        passes_(file.limits, control.cancelled, control.threads) {}

  // The lease is taken first and the zero-filled vector, which is fully transparent, is allocated
  // after it.
  ClipResult<Picture> blank() {
    auto held = lease(budget_, canvas_bytes());
    if (!held) return held.error();
    return Picture{RgbaImage{W_, H_, std::vector<uint8_t>(canvas_bytes())}, std::move(*held)};
  }

  // The work the tree asks for, in pixel operations, before any is done:
  // a document made to keep the processors busy for hours is refused here.
  ClipStatus check_work(const std::vector<LayerNode>& nodes) {
    const uint64_t work = plan(nodes);
    if (work > file_.limits.render_work) {
      return unsupported("rendering needs more than " + std::to_string(file_.limits.render_work) + " pixel operations");
    }
    return done();
  }

  // Blends siblings, bottom-most first, onto the target, and calls itself for pass-through folders
  // directly and for other folders by way of render. The first node always acts as a base, even
  // when its own clip flag is set.
  ClipStatus composite(const std::vector<LayerNode>& nodes, RgbaImage& target) {
    for (size_t i = 0, j = 0; i < nodes.size(); i = j) {
      if (passes_.cancelled()) return render_cancelled();
      // A clipping group: the base and the clipped layers right above it.
      j = i + 1;
      while (j < nodes.size() && nodes[j].layer.clip) ++j;
      const ClipLayer& base = nodes[i].layer;
      // A hidden base hides its whole clipping group, because the loop goes on at j.
      if (!base.visible) continue;
      // The children of such a folder blend straight with what lies below. A clipped layer above
      // it, even a hidden one, makes j larger than i + 1, and the folder is then rendered as a
      // picture of its own.
      if (j == i + 1 && passes_through(base)) {
        CLIP_TRY_STATUS(composite(nodes[i].children, target));
        continue;
      }
      // A raster alone goes straight onto the target, tile by tile.
      const bool clipped_shown = std::any_of(nodes.begin() + ptrdiff_t(i) + 1, nodes.begin() + ptrdiff_t(j),
                                             [](const LayerNode& n) { return n.layer.visible; });
      // Skipping the intermediate picture saves a canvas-sized buffer. With a visible clipped
      // layer the group needs a picture, since clipping works on the base's pixels alone.
      if (!clipped_shown && !is_picture_kind(base.kind)) {
        CLIP_TRY_STATUS(draw_raster(nodes[i], {&target, false, base.blend_mode, base.opacity, false}));
        continue;
      }
      auto picture = render(nodes[i]);
      if (!picture) return picture.error();
      // A base without pixels leaves nothing to clip to, so its clipped layers are dropped with
      // it.
      if (!*picture) continue;
      RgbaImage& group = (*picture)->image;
      for (size_t k = i + 1; k < j; ++k) {
        const ClipLayer& layer = nodes[k].layer;
        if (!layer.visible) continue;
        if (!is_picture_kind(layer.kind)) {
          // The last argument turns clipping on. The clipped layer uses its own mode and opacity
          // here, inside the group.
          CLIP_TRY_STATUS(draw_raster(nodes[k], {&group, false, layer.blend_mode, layer.opacity, true}));
          continue;
        }
        auto clipped = render(nodes[k]);
        if (!clipped) return clipped.error();
        if (*clipped) CLIP_TRY_STATUS(passes_.blend_picture(group, (*clipped)->image, layer.blend_mode, layer.opacity, true));
      }
      // The base's mode and opacity are applied only now, so they act on the finished group,
      // clipped layers included.
      CLIP_TRY_STATUS(passes_.blend_picture(target, group, base.blend_mode, base.opacity, false));
    }
    return done();
  }

 private:
  // Opacity below 256 or a mask must act on the folder as a whole, which requires a separate
  // picture.
  static bool passes_through(const ClipLayer& l) {
    return l.kind == LayerKind::Folder && l.blend_mode == BlendMode::PassThrough && l.opacity == 256 && !l.mask_enabled;
  }

  uint64_t canvas_bytes() const { return uint64_t(W_) * H_ * 4; }
  uint64_t canvas_pixels() const { return uint64_t(W_) * H_; }

  // A folder, the paper or a raster as a picture of its own; none for a
  // raster without pixels.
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
        // Paper without a stored colour is white.
        const Rgb c = node.layer.color.value_or(Rgb{255, 255, 255});
        picture.emplace(Picture{fill_image(W_, H_, {c.r, c.g, c.b, 255}), std::move(*held)});
        break;
      }
      default: {
        auto raster = blank();
        if (!raster) return raster.error();
        // Copies with neutral settings; the layer's own mode and opacity are left to composite,
        // which would otherwise apply them twice.
        auto drawn = draw_raster(node, {&raster->image, true, BlendMode::Normal, 256, false});
        if (!drawn) return drawn.error();
        if (!*drawn) return std::optional<Picture>{};
        return std::optional<Picture>(std::move(*raster));
      }
    }
    // Reached by folders and paper only. Rasters returned above, with their mask already applied
    // by draw_raster.
    if (node.layer.mask_enabled) {
      auto mask = mask_plane(node.layer.main_id);
      if (!mask) return mask.error();
      if (*mask) CLIP_TRY_STATUS(passes_.apply_mask(picture->image, (*mask)->bytes));
    }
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
    // A mipmap id of 0 means that the layer has no such surface.
    if (mipmap == 0) return std::optional<int64_t>{};
    auto chain = resolve_mipmap(file_, mipmap);
    if (!chain) return chain.error();
    if (chain->empty()) return std::optional<int64_t>{};
    return std::optional<int64_t>(chain->front());
  }

  ClipResult<TiledSurface> open_surface(int64_t id) {
    // The attribute is read ahead of the surface so that an oversized offscreen is refused before
    // it is opened.
    auto attribute = read_offscreen_attribute(file_, id);
    if (!attribute) return attribute.error();
    if (attribute->width > file_.limits.max_side || attribute->height > file_.limits.max_side) {
      return unsupported("offscreen of " + std::to_string(attribute->width) + "x" + std::to_string(attribute->height) +
                         " is larger than this reader accepts");
    }
    return open_tiled_surface(file_, id);
  }

  // A raster layer (its mask applied) drawn into the sink; false when the
  // layer has no pixels.
  ClipResult<bool> draw_raster(const LayerNode& node, const TilePasses::Sink& sink) {
    // Offsets and mipmap ids come from the stored row, while mask_enabled comes from the tree
    // node.
    auto layer = stored_layer(node.layer.main_id);
    if (!layer) return layer.error();
    auto offscreen = base_offscreen(layer->render_mipmap);
    if (!offscreen) return offscreen.error();
    if (!*offscreen) return false;
    auto surface = open_surface(**offscreen);
    if (!surface) return surface.error();
    std::optional<MaskPlane> mask;
    if (node.layer.mask_enabled) {
      auto plane = mask_plane(node.layer.main_id);
      if (!plane) return plane.error();
      // The plane moves together with its lease, so its bytes stay counted until the drawing is
      // over.
      if (*plane) mask.emplace(std::move(**plane));
    }
    // Offsets are file data and may be extreme. Saturating keeps the sum defined, and a surface
    // that far away simply misses the canvas.
    const int64_t x = add_saturating(layer->offset_x, layer->render_offscr_offset_x);
    const int64_t y = add_saturating(layer->offset_y, layer->render_offscr_offset_y);
    CLIP_TRY_STATUS(passes_.draw_surface(*surface, x, y, mask ? &mask->bytes : nullptr, sink));
    return true;
  }

  struct MaskPlane {
    std::vector<uint8_t> bytes;  // one per canvas pixel
    Lease lease;
  };

  // The layer's mask over the whole canvas, or none when it has no mask surface.
  ClipResult<std::optional<MaskPlane>> mask_plane(int64_t id) {
    auto layer = stored_layer(id);
    if (!layer) return layer.error();
    auto offscreen = base_offscreen(layer->mask_mipmap);
    if (!offscreen) return offscreen.error();
    if (!*offscreen) return std::optional<MaskPlane>{};
    auto surface = open_surface(**offscreen);
    if (!surface) return surface.error();
    // draw_mask copies tile bytes without converting them, so it depends on one byte per pixel.
    if (surface->layout != PixelLayout::Mask8) return unsupported("mask surface is not single-channel");
    const OffscreenAttribute& a = surface->attribute;
    auto held = lease(budget_, canvas_pixels());
    if (!held) return held.error();
    // The plane starts at the surface's fill, the top byte of init_alpha_word: 0x80000000 gives
    // 128, and a missing init colour gives 0. That value also holds wherever the surface does not
    // reach.
    MaskPlane mask{std::vector<uint8_t>(canvas_pixels(), a.init_color_present ? uint8_t(a.init_alpha_word >> 24) : 0),
                   std::move(*held)};
    const int64_t x = add_saturating(add_saturating(layer->offset_x, layer->mask_offset_x), layer->mask_offscr_offset_x);
    const int64_t y = add_saturating(add_saturating(layer->offset_y, layer->mask_offset_y), layer->mask_offscr_offset_y);
    CLIP_TRY_STATUS(passes_.draw_mask(*surface, x, y, mask.bytes, W_));
    return std::optional<MaskPlane>(std::move(mask));
  }

  // ---- the work estimate: pixels blended and tile bytes inflated ----------

  uint64_t plan(const std::vector<LayerNode>& nodes) {
    // Has to group and skip nodes as composite does, or the estimate drifts from the real work.
    // Each visible node costs one canvas of pixels plus its own content, while a pass-through
    // folder costs only its children.
    uint64_t work = 0;
    for (size_t i = 0, j = 0; i < nodes.size(); i = j) {
      j = i + 1;
      while (j < nodes.size() && nodes[j].layer.clip) ++j;
      if (!nodes[i].layer.visible) continue;
      if (j == i + 1 && passes_through(nodes[i].layer)) {
        work = add_capped(work, plan(nodes[i].children));
        continue;
      }
      for (size_t k = i; k < j; ++k) {
        if (nodes[k].layer.visible) work = add_capped(work, add_capped(canvas_pixels(), planned(nodes[k])));
      }
    }
    return work;
  }

  // A row that cannot be read adds nothing for its own surfaces, but a folder's children are still
  // counted.
  uint64_t planned(const LayerNode& node) {
    uint64_t work = 0;
    auto layer = stored_layer(node.layer.main_id);
    if (node.layer.kind == LayerKind::Root || node.layer.kind == LayerKind::Folder) work = plan(node.children);
    else if (node.layer.kind != LayerKind::Paper && layer) work = offscreen_work(layer->render_mipmap);
    if (node.layer.mask_enabled && layer) work = add_capped(work, add_capped(canvas_pixels(), offscreen_work(layer->mask_mipmap)));
    return work;
  }

  // Its pixels, at most the canvas's, and a quarter of its tiles' inflated
  // bytes. Unreadable parts count nothing: the render stops at them.
  uint64_t offscreen_work(int64_t mipmap) {
    // An offscreen of 512x512 on a larger canvas counts 262,144 pixels; four tiles of 327,680
    // inflated bytes add 81,920 each, 589,824 in all.
    auto offscreen = base_offscreen(mipmap);
    if (!offscreen || !*offscreen) return 0;
    // Remembered by offscreen id, so surfaces shared between layers are opened once for the
    // estimate.
    const auto known = offscreen_work_.find(**offscreen);
    if (known != offscreen_work_.end()) return known->second;
    uint64_t work = 0;
    if (auto surface = open_tiled_surface(file_, **offscreen)) {
      work = std::min(uint64_t(surface->attribute.width) * surface->attribute.height, canvas_pixels());
      if (surface->tiles) {
        for (const TileBlock& tile : *surface->tiles) {
          if (tile.data) work = add_capped(work, tile.uncompressed_size / 4);
        }
      }
    }
    offscreen_work_.emplace(**offscreen, work);
    return work;
  }

  const ClipFile& file_;
  const uint32_t W_, H_;
  Budget budget_;
  TilePasses passes_;
  std::unordered_map<int64_t, uint64_t> offscreen_work_;
};

ClipResult<RgbaImage> render_document(const ClipFile& file, const RenderControl& control) {
  auto canvas = read_canvas(file);
  if (!canvas) return canvas.error();
  auto rows = query_rows(file, "SELECT * FROM Layer ORDER BY rowid");
  if (!rows) return rows.error();
  LayerMap layers;
  for (const RowMap& row : *rows) {
    auto layer = decode_layer(row);
    if (!layer) return layer.error();
    // When two rows share an id, the later one replaces the earlier.
    layers.insert_or_assign(layer->main_id, std::move(*layer));
  }
  // Frees the raw rows before the image buffers are allocated.
  rows->clear();
  auto root = build_layer_tree(canvas->root_folder, layers);
  if (!root) return root.error();
  const ClipLimits& limits = file.limits;
  // Checked before Renderer exists because its buffer sizes derive from these sides.
  if (canvas->width > limits.max_side || canvas->height > limits.max_side ||
      uint64_t(canvas->width) * canvas->height > limits.max_pixels) {
    return unsupported("canvas of " + std::to_string(canvas->width) + "x" + std::to_string(canvas->height) +
                       " is larger than this reader accepts");
  }
  // Must be declared before target, whose lease returns its bytes to the budget inside the
  // renderer.
  Renderer renderer(file, canvas->width, canvas->height, control);
  CLIP_TRY_STATUS(renderer.check_work(root->children));
  auto target = renderer.blank();
  if (!target) return target.error();
  // Only the root's children are drawn; the root's own mode, opacity and mask play no part.
  CLIP_TRY_STATUS(renderer.composite(root->children, target->image));
  return std::move(target->image);
}

}  // namespace

// Takes the surface by value so that colour pixels can be moved out instead of copied.
RgbaImage surface_to_rgba(OffscreenSurface surface) {
  if (surface.kind == OffscreenSurface::Kind::Rgba) return std::move(surface.rgba);
  RgbaImage image{surface.width, surface.height, std::vector<uint8_t>(surface.bytes.size() * 4)};
  for (size_t i = 0; i < surface.bytes.size(); ++i) {
    uint8_t* p = &image.pixels[4 * i];
    p[0] = p[1] = p[2] = surface.bytes[i], p[3] = 255;
  }
  return image;
}

// Catches allocation failures on the calling thread; those inside drawing tasks are already turned
// into errors by for_each.
ClipResult<RgbaImage> render_clip(const ClipFile& file, const RenderControl& control) {
  try {
    return render_document(file, control);
  } catch (const std::bad_alloc&) {
    return unsupported("not enough memory to render the document");
  }
}

}  // namespace clip
