/*
 * Builds the nested layer tree from a flat map by following layer ids: a folder's first child,
 * then each child's next link, with 0 as the end. A missing layer, a loop or a layer met twice
 * fails the whole build.
 */
#include <unordered_set>

#include "clip/clip_render.h"

namespace clip {

namespace {

constexpr uint32_t kMaxFolderDepth = 256;

ClipError cycle() { return malformed("layer tree contains a cycle"); }

class TreeBuilder {
 public:
  explicit TreeBuilder(const LayerMap& layers) : layers_(layers) {}

  ClipResult<LayerNode> build(int64_t id, uint32_t depth) {
    auto it = layers_.find(id);
    if (it == layers_.end()) return malformed("layer " + std::to_string(id) + " is referenced but missing");
    // Tested before `placed_`, which also holds the open folders, so that a loop is reported as a
    // cycle.
    if (open_.count(id)) return cycle();
    // Placing a layer twice would let a few shared folders grow the tree
    // (and the render) exponentially.
    if (!placed_.insert(id).second) return malformed("layer " + std::to_string(id) + " is placed in the layer tree more than once");
    LayerNode node{it->second, {}};
    if (node.layer.first_child_index == 0) return node;
    // Bounds the recursion; layers without children have already returned.
    if (depth > kMaxFolderDepth) return cycle();
    open_.insert(id);
    std::unordered_set<int64_t> siblings;
    for (int64_t child = node.layer.first_child_index; child != 0;) {
      if (node.children.size() > layers_.size() || !siblings.insert(child).second) return cycle();
      auto sub = build(child, depth + 1);
      if (!sub) return sub.error();
      // Links are followed here by the parent, so the root's own next link is ignored.
      child = sub->layer.next_index;
      node.children.push_back(std::move(*sub));
    }
    open_.erase(id);
    return node;
  }

 private:
  const LayerMap& layers_;
  std::unordered_set<int64_t> placed_;
  std::unordered_set<int64_t> open_;  // folders whose children are being built
};

}  // namespace

ClipResult<LayerNode> build_layer_tree(int64_t id, const LayerMap& layers) { return TreeBuilder(layers).build(id, 0); }

}  // namespace clip
