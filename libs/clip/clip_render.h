#pragma once
// The layer tree of a CLIP document and its rendering into one RGBA picture
// of the canvas size: folders, pass-through folders, paper, rasters at their
// offsets, layer masks and clipping groups, blended bottom to top.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "clip/clip_image.h"
#include "clip/clip_layers.h"
#include "clip/clip_tiles.h"

namespace clip {

struct LayerNode {
  ClipLayer layer;
  std::vector<LayerNode> children;  // bottom-most first
};

using LayerMap = std::unordered_map<int64_t, ClipLayer>;

// The subtree at `id`. Each layer is placed once: a layer reached a second
// time (a loop, or a subtree shared by two folders) is refused.
ClipResult<LayerNode> build_layer_tree(int64_t id, const LayerMap& layers);

// How a render is run: on how many threads, and how it learns that its
// result is no longer wanted.
struct RenderControl {
  // Asked from every rendering thread, about once per tile; true stops the
  // render, which then answers an error of kind Cancelled.
  std::function<bool()> cancelled;
  unsigned threads = 0;  // 0: one per processor
};

// Tiles and bands of rows are shared among the threads; the pixels are the
// same for any number of them.
ClipResult<RgbaImage> render_clip(const ClipFile& file, const RenderControl& control = {});

// A mask value v becomes (v, v, v, 255); colour surfaces are kept.
RgbaImage surface_to_rgba(OffscreenSurface surface);

}  // namespace clip
