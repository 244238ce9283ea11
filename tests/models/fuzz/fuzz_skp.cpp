// libFuzzer target: the SketchUp container, the tag-length-value tree, the
// model reader and the mesh, over arbitrary bytes. The same bytes are also
// read as model.dat alone, so the tree is reached without a valid archive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "skp/skp_mesh.h"
#include "skp/skp_model_reader.h"
#include "skp/skp_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  skp::TlvLimits tree_limits;
  tree_limits.max_nodes = 1u << 16;
  auto tree = skp::parse_tlv_tree(bytes, tree_limits);
  if (tree.tree && !tree.tree->top().empty()) (void)skp::build_model_from_tlv(*tree.tree, tree.tree->top()[0]);
  skp::MeshLimits limits;
  limits.max_floats = 1u << 20;
  limits.max_instances = 1u << 14;
  (void)skp::build_skp_mesh(bytes, limits);
  (void)skp::find_skp_preview(bytes);
  return 0;
}
