/*
 * Builds an SkpModel by parsing the container's model.dat and walking fixed tag paths down from
 * the first top-level node. Geometry, for the root and for each definition alike, goes through
 * build_model_from_tlv, which must read vertices, then edges, then faces, because each step
 * resolves ids through the maps the previous one filled. Elements that lack a needed value are
 * skipped; errors come from reading the entry, from parsing the tree or from finding it empty. A
 * separate test recognises the older format by its leading bytes.
 */
#include "skp/skp_model_reader.h"

#include <unordered_map>

#include "skp/skp_materials.h"
#include "skp/skp_tlv_values.h"

namespace skp {

// The first use fixes the direction; a later one may be walked backwards if its end touches the
// chain. So (0,1), (2,1), (2,0) grows 0 1, then 2, then 0, and returns 0 1 2. A use that touches
// the chain's last vertex with neither end fails the whole loop.
std::optional<std::vector<size_t>> chain_loop(const std::vector<std::pair<size_t, size_t>>& uses) {
  if (uses.empty()) return std::nullopt;
  std::vector<size_t> chain{uses[0].first, uses[0].second};
  for (size_t i = 1; i < uses.size(); ++i) {
    if (uses[i].first == chain.back()) {
      chain.push_back(uses[i].second);
    } else if (uses[i].second == chain.back()) {
      chain.push_back(uses[i].first);
    } else {
      return std::nullopt;
    }
  }
  if (chain.front() == chain.back()) chain.pop_back();
  return chain;
}

namespace {

using Use = std::pair<size_t, size_t>;

// Lookup from file ids to positions in the SkpEntities being filled. Edges map straight to their
// pair of vertex indices, not to a position in the edge list. The maps live for one entities node,
// so ids resolve within that node alone.
struct EntityMaps {
  std::unordered_map<uint64_t, size_t> vertices;
  std::unordered_map<uint64_t, Use> edges;
};

void read_vertices(const TlvValues& v, const TlvNode* list, SkpEntities& out, EntityMaps& maps) {
  if (!list) return;
  for (const auto& node : v.t.children(*list)) {
    auto id = v.entity_id(node);
    auto at = v.floats(v.t.child(&node, 2501), 3);
    if (!id || !at) continue;
    // Must precede the push, as the current size is the index the new vertex will get. For a
    // repeated id the later vertex takes over the lookup, while the earlier point stays so that
    // indices already given out remain valid.
    maps.vertices[*id] = out.vertices.size();
    out.vertices.push_back({(*at)[0], (*at)[1], (*at)[2]});
  }
}

void read_edges(const TlvValues& v, const TlvNode* list, SkpEntities& out, EntityMaps& maps) {
  if (!list || maps.vertices.empty()) return;
  for (const auto& node : v.t.children(*list)) {
    auto id = v.entity_id(node);
    auto start = v.number(v.t.child(&node, 3001));
    auto end = v.number(v.t.child(&node, 3002));
    if (!id || !start || !end) continue;
    auto a = maps.vertices.find(*start), b = maps.vertices.find(*end);
    // An edge with an unresolved end is not entered in the map, so a loop that uses it fails in
    // read_loop.
    if (a == maps.vertices.end() || b == maps.vertices.end()) continue;
    out.edges.emplace_back(a->second, b->second);
    maps.edges[*id] = {a->second, b->second};
    const TlvNode* common = v.t.child(&node, 2000);
    const TlvNode* flags = v.t.child(common, 2003);
    uint8_t flag_byte = 6;
    // Without a flags leaf the value stays 6, and an empty leaf means 0; testing the count first
    // avoids indexing an empty payload.
    if (flags && flags->leaf) flag_byte = flags->count == 0 ? 0 : uint8_t(v.t.payload(*flags)[0]);
    // No skip may come between the pushes to edges, edge_flags and edge_layers: the three lists
    // run parallel, one entry per edge.
    out.edge_flags.push_back(flag_byte);
    out.edge_layers.push_back(v.number(v.t.child(common, 2002)));
  }
}

std::optional<std::vector<size_t>> read_loop(const TlvValues& v, const TlvNode& loop, const EntityMaps& maps) {
  const TlvNode* uses_node = v.t.child(&loop, 4501);
  if (!uses_node) return std::nullopt;
  std::vector<Use> uses;
  for (const auto& use : v.t.children(*uses_node)) {
    if (use.tag != 4000) continue;
    auto edge_id = v.number(v.t.child(&use, 4001));
    if (!edge_id) return std::nullopt;
    auto edge = maps.edges.find(*edge_id);
    // One unknown edge rejects the whole loop, since the remaining uses would no longer meet end
    // to end.
    if (edge == maps.edges.end()) return std::nullopt;
    const TlvNode* direction = v.t.child(&use, 4002);
    // An absent direction keeps the edge as stored; a leaf whose number is zero, an empty one
    // included, swaps its ends.
    const bool reversed = direction && direction->leaf && v.number(direction) == 0u;
    uses.push_back(reversed ? Use{edge->second.second, edge->second.first} : edge->second);
  }
  if (uses.empty()) return std::nullopt;
  // The uses are tried last to first before the listed order. Listed as (0,1), (2,0), (1,2) they
  // chain backwards into 1 2 0; listed as (0,1), (1,2), (2,0) the backward attempt fails at its
  // second use and the forward one gives 0 1 2.
  if (auto loop_order = chain_loop(std::vector<Use>(uses.rbegin(), uses.rend()))) return loop_order;
  return chain_loop(uses);
}

void read_faces(const TlvValues& v, const TlvNode* list, SkpEntities& out, const EntityMaps& maps) {
  if (!list) return;
  for (const auto& node : v.t.children(*list)) {
    const TlvNode* loops = v.t.child(&node, 3502);
    if (!loops) continue;
    SkpFace face;
    for (const auto& loop : v.t.children(*loops)) {
      if (loop.tag != 4500) continue;
      if (auto vertices = read_loop(v, loop, maps)) face.loops.push_back(std::move(*vertices));
    }
    if (face.loops.empty()) continue;
    const TlvNode* common = v.t.child(&node, 2000);
    face.material = v.number(v.t.child(common, 2001));
    face.back_material = v.number(v.t.child(&node, 3503));
    face.layer = v.number(v.t.child(common, 2002));
    // Without exactly four numbers the plane stays unset, and triangulation then derives the
    // normal from the outer loop.
    if (auto plane = v.floats(v.t.child(&node, 3501), 4)) face.plane = {{(*plane)[0], (*plane)[1], (*plane)[2], (*plane)[3]}};
    if (const TlvNode* mappings = v.t.path(common, {1500, 1501, 14001, 14002, 10000})) {
      face.front_mapping = v.texture_mapping(mappings, 10001);
      face.back_mapping = v.texture_mapping(mappings, 10002);
    }
    out.faces.push_back(std::move(face));
  }
}

void read_instances(const TlvValues& v, const TlvNode* components, const TlvNode* more, SkpEntities& out) {
  if (components) {
    for (const auto& node : v.t.children(*components)) {
      if (auto instance = v.instance(node, false)) out.instances.push_back(std::move(*instance));
    }
  }
  if (!more) return;
  for (const auto& node : v.t.children(*more)) {
    std::optional<SkpInstance> instance;
    if (node.tag == 6500) {
      instance = v.instance(node, false);
    } else if (node.tag == 7500) {
      // A 7500 node wraps the instance record one level deeper, and this wrapper is what marks it
      // as a group. Other tags leave the optional empty and add nothing.
      if (const TlvNode* inner = v.t.child(&node, 6500)) instance = v.instance(*inner, true);
    }
    if (instance) out.instances.push_back(std::move(*instance));
  }
}

// Strips repeated braces at both ends, so "{{a}}" becomes "a"; text made up of braces alone
// becomes empty.
std::string without_braces(std::string_view version) {
  while (!version.empty() && version.front() == '{') version.remove_prefix(1);
  while (!version.empty() && version.back() == '}') version.remove_suffix(1);
  return std::string(version);
}

}  // namespace

std::string SkpModelError::text() const {
  switch (kind) {
    case Kind::Container:
      return container.text();
    case Kind::NotTlv:
      return "model.dat is not a TLV sequence";
    case Kind::MissingNode:
      return "missing expected node: " + detail;
    case Kind::TooLarge:
      return "model too large: " + detail;
    case Kind::Legacy:
      return "legacy parse: " + detail;
  }
  return detail;
}

SkpEntities build_model_from_tlv(const TlvTree& tree, const TlvNode& entities) {
  const TlvValues v(tree);
  SkpEntities out;
  EntityMaps maps;
  read_vertices(v, tree.child(&entities, 5001), out, maps);
  read_edges(v, tree.child(&entities, 5002), out, maps);
  read_faces(v, tree.child(&entities, 5003), out, maps);
  read_instances(v, tree.child(&entities, 5004), tree.child(&entities, 5005), out);
  return out;
}

Expected<SkpModel, SkpModelError> load_skp_model(const SkpContainer& container, const TlvLimits& limits) {
  auto data = read_entry(container, "model.dat");
  if (!data) return SkpModelError{SkpModelError::Kind::Container, data.error, {}};
  auto parse = parse_tlv_tree(*data, limits);
  if (!parse.tree) {
    if (parse.failure == TlvFailure::TooManyNodes) {
      return SkpModelError{SkpModelError::Kind::TooLarge, {},
                           "model.dat holds more than " + std::to_string(limits.max_nodes) + " records"};
    }
    // A nested payload that does not parse as records does not lead here, because the parser keeps
    // it as a leaf.
    return SkpModelError{SkpModelError::Kind::NotTlv, {}, {}};
  }
  const TlvTree& t = *parse.tree;
  // An empty model.dat parses as a sequence of no records, so it is reported as a missing root
  // rather than as malformed.
  if (t.top().empty()) return SkpModelError{SkpModelError::Kind::MissingNode, {}, "model root"};
  const TlvNode* root = &t.top()[0];
  // The tree refers into the bytes held by `data`, and the node pointers below refer into the
  // tree, so both must stay alive until the model is filled.
  const TlvValues v(t);
  SkpModel model;
  if (const TlvNode* list = t.path(root, {505, 6000, 6001})) {
    for (const auto& node : t.children(*list)) {
      if (node.tag != 5500) continue;
      const TlvNode* entities = t.child(&node, 5000);
      // The definition's id comes from its entities node, not from the 5500 node itself.
      auto id = entities ? v.entity_id(*entities) : std::nullopt;
      if (!id) continue;
      SkpDefinition definition{*id, v.text(t.child(&node, 5502)).value_or(""), build_model_from_tlv(t, *entities)};
      // When two definitions carry the same id, the later one replaces the earlier.
      model.definitions.insert_or_assign(*id, std::move(definition));
    }
  }
  if (const TlvNode* entities = t.path(root, {502, 5000})) model.root = build_model_from_tlv(t, *entities);
  model.materials = read_materials(container, v, root);
  if (const TlvNode* list = t.path(root, {504, 15000, 15001})) {
    for (const auto& node : t.children(*list)) {
      if (auto layer = v.layer(node)) model.layers.push_back(std::move(*layer));
    }
  }
  if (const TlvNode* list = t.path(root, {519, 28000, 28001})) {
    for (const auto& node : t.children(*list)) {
      if (auto scene = v.scene(node)) model.scenes.push_back(std::move(*scene));
    }
  }
  if (const TlvNode* style = t.path(root, {507, 29500})) model.style = v.style(*style);
  if (const TlvNode* camera = t.path(root, {506, 13500})) model.camera = v.camera(camera);
  model.version = without_braces(container.version);
  return model;
}

bool is_legacy_skp(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.substr(0, 4) != std::string_view("\xFF\xFE\xFF\x0E", 4)) return false;
  // A ZIP local header near the start marks a container, even though the four bytes before it
  // match the older format.
  if (bytes.substr(0, std::min<size_t>(bytes.size(), 256)).find(std::string_view("PK\x03\x04", 4)) != std::string_view::npos) {
    return false;
  }
  // The name must lie wholly within the first 512 bytes, because the search runs on the clipped
  // view.
  return bytes.size() >= 11 && bytes.substr(0, std::min<size_t>(bytes.size(), 512)).find("CVersionMap") != std::string_view::npos;
}

}  // namespace skp
