// The bodies of the geometry objects: vertices, edges, edge uses, loops,
// faces, the texture coordinates of faces and the curves. Loops copy the
// values of their edge uses and faces those of their loops while they are
// read, since children are always written before their parents.
#include "skp/skp_legacy.h"

namespace skp::legacy {

namespace {

// A count above its limit fails the record before any element is read, so a count taken from the
// wrong place is reported at once instead of driving a long loop.
constexpr uint32_t kMaxLoops = 10000;
constexpr uint32_t kMaxPins = 64;

std::string some(std::optional<uint64_t> v) { return v ? "Some(" + std::to_string(*v) + ")" : "None"; }

// For bodies that do not keep the attributes. The header still has to be read, because the fields
// of the body start where it ends.
Got<Done> header_only(LegacyReader& r) {
  auto h = read_entity_header(r);
  if (!h) return h.error;
  return Done{};
}

Got<LegacyRecord> read_vertex(LegacyReader& r) {
  if (auto h = header_only(r); !h) return h.error;
  auto p = r.read_f64_array<3>();
  if (!p) return p.error;
  return LegacyRecord(VertexRecord{*p});
}

// A null reference is a successful read with an empty result, so it needs its own test after the
// error test. The caller's message tells which end of the edge was missing.
Got<uint64_t> edge_vertex(LegacyReader& r, const char* null_message) {
  auto v = r.read_object_ref("CVertex");
  if (!v) return v.error;
  if (!*v) return r.context_error(null_message);
  return (*v)->slot;
}

Got<LegacyRecord> read_edge(LegacyReader& r) {
  if (auto h = header_only(r); !h) return h.error;
  EdgeRecord out;
  auto base = read_drawbase(r);
  if (!base) return base.error;
  out.base = *base;
  auto v1 = edge_vertex(r, "edge vertex 1 is null");
  if (!v1) return v1.error;
  auto v2 = edge_vertex(r, "edge vertex 2 is null");
  if (!v2) return v2.error;
  out.vertex1 = *v1;
  out.vertex2 = *v2;
  // The curve may be null and is not kept in the record. It is read all the same, since the
  // reference can hold a whole new object that has to be walked to reach what follows the edge.
  auto curve = r.read_object_ref();
  if (!curve) return curve.error;
  if (*curve && (*curve)->class_name != "CCurve" && (*curve)->class_name != "CArcCurve") {
    return r.context_error("edge curve pointer resolved to " + (*curve)->class_name);
  }
  return LegacyRecord(out);
}

// The loop an edge use names as its parent, read as a bare tag.
Got<std::optional<uint64_t>> read_parent(LegacyReader& r) {
  // The number is returned as the file has it, with reserved slots still counted in. A tag of 5
  // gives slot 5, a tag of 0 gives no parent, and 0x7FFF means that the number follows in 32 bits.
  auto t = r.read_u16();
  if (!t) return t.error;
  if (*t == 0xFFFF || (*t & 0x8000)) return r.context_error("edge-use parent is a new object");
  if (*t == 0) return std::optional<uint64_t>();
  if (*t != 0x7FFF) return std::optional<uint64_t>(*t);
  auto v = r.read_u32();
  if (!v) return v.error;
  if (*v & 0x80000000u) return r.context_error("edge-use parent is a new object");
  return std::optional<uint64_t>(*v);
}

Got<LegacyRecord> read_edge_use(LegacyReader& r) {
  if (auto h = header_only(r); !h) return h.error;
  auto edge = r.read_object_ref("CEdge");
  if (!edge) return edge.error;
  if (!*edge) return r.context_error("edge-use edge is null");
  auto reversed = r.read_u8();
  if (!reversed) return reversed.error;
  auto parent = read_parent(r);
  if (!parent) return parent.error;
  std::optional<uint64_t> expected;
  // current_loop_slot leaves out the reserved slots while the file counts them, so they are added
  // before comparing. Loop slot 50 with 3 slots reserved is expected as 53.
  if (r.current_loop_slot) expected = *r.current_loop_slot + r.total_reserved;
  if (*parent != expected) {
    // Objects inside a text or dimension that were passed over still took numbers.
    const uint64_t gap = *parent && expected && **parent > *expected ? **parent - *expected : 0;
    // With 53 expected and 57 read, the gap is 4. Reserving 4 slots raises total_reserved to 7, so
    // the next edge use of loop 50 is expected to name 57 and matches. A parent that is behind the
    // expected number, or missing on one side, leaves the gap at 0 and fails. pending_raw_slot
    // must be set because it tells reserve_slots where the range begins.
    if (gap < 1 || gap > 4096 || !r.pending_raw_slot) {
      return r.context_error("edge-use parent slot " + some(*parent) + " != current loop " + some(expected));
    }
    r.reserve_slots(gap);
  }
  return LegacyRecord(EdgeUseRecord{EdgeUse{(*edge)->slot, *reversed}});
}

Got<LegacyRecord> read_loop_uses(LegacyReader& r) {
  if (auto h = header_only(r); !h) return h.error;
  if (auto s = r.skip(2); !s) return s.error;
  LoopRecord out;
  // A zero tag is consumed and ends the list; another tag stays unread for read_object_ref. A
  // failed peek enters the body so that its error can be returned.
  for (auto end = r.at_zero_end(); !end || !*end; end = r.at_zero_end()) {
    if (!end) return end.error;
    auto use = r.read_object_ref("CEdgeUse");
    if (!use) return use.error;
    if (!*use) continue;
    // A reference can resolve to a slot without an EdgeUseRecord, such as a premodel one. That use
    // is left out and the loop goes on.
    if (const auto* record = r.record_at<EdgeUseRecord>((*use)->slot)) out.uses.push_back(record->use);
  }
  return LegacyRecord(std::move(out));
}

Got<LegacyRecord> read_loop(LegacyReader& r, uint64_t slot) {
  // read_edge_use checks parents against current_loop_slot, so it is set before the uses are read.
  // They are read in a separate function so that its early returns also pass the line that puts
  // the outer value back.
  const auto outer = r.current_loop_slot;
  r.current_loop_slot = slot;
  auto out = read_loop_uses(r);
  r.current_loop_slot = outer;
  return out;
}

Got<LegacyRecord> read_face(LegacyReader& r) {
  FaceRecord out;
  auto header = read_entity_header(r);
  if (!header) return header.error;
  out.attributes = *header;
  if (out.attributes) {
    // The face copies its texture coordinates when it is assembled.
    if (const auto* c = r.record_at<AttributeContainerRecord>(*out.attributes); c && c->texture_coords) {
      // Charged before the copy exists, so many faces sharing one set of coordinates run out of
      // budget instead of multiplying the memory used.
      auto spent = r.spend(c->texture_coords->front_pins.size() + c->texture_coords->back_pins.size());
      if (!spent) return spent.error;
    }
  }
  auto base = read_drawbase(r);
  if (!base) return base.error;
  out.base = *base;
  auto plane = r.read_f64_array<4>();
  if (!plane) return plane.error;
  out.plane = *plane;
  auto n = r.read_u32();
  if (!n) return n.error;
  if (*n > kMaxLoops) return r.context_error("implausible loop count " + std::to_string(*n));
  for (uint32_t i = 0; i < *n; ++i) {
    auto loop = r.read_object_ref("CLoop");
    if (!loop) return loop.error;
    if (!*loop) return r.context_error("null face loop");
    // A loop without a stored record adds nothing, so the face can end up with fewer loops than
    // its count says.
    const auto* record = r.record_at<LoopRecord>((*loop)->slot);
    if (!record) continue;
    auto spent = r.spend(record->uses.size());
    if (!spent) return spent.error;
    out.loops.push_back(record->uses);
  }
  auto back = r.read_u16();
  if (!back) return back.error;
  out.back_material = *back;
  return LegacyRecord(std::move(out));
}

Got<std::vector<std::array<double, 4>>> read_pins(LegacyReader& r) {
  auto n = r.read_u32();
  if (!n) return n.error;
  if (*n > kMaxPins) return r.context_error("implausible pin count");
  std::vector<std::array<double, 4>> pins;
  for (uint32_t i = 0; i < *n; ++i) {
    auto pin = r.read_f64_array<4>();
    if (!pin) return pin.error;
    pins.push_back(*pin);
  }
  return pins;
}

Got<LegacyRecord> read_texture_coords(LegacyReader& r) {
  if (auto h = header_only(r); !h) return h.error;
  if (auto s = r.skip(4); !s) return s.error;
  auto m = r.read_f64_array<24>();
  if (!m) return m.error;
  auto coords = std::make_shared<TextureCoords>();
  // The 24 values are two groups of 12, of which the first 9 are kept: 0 to 8 for the front and 12
  // to 20 for the back.
  std::copy(m->begin(), m->begin() + 9, coords->front_matrix.begin());
  std::copy(m->begin() + 12, m->begin() + 21, coords->back_matrix.begin());
  // The pin lists carry their own counts, so the back list can be found only by reading the front
  // one to its end.
  auto front = read_pins(r);
  if (!front) return front.error;
  auto back = read_pins(r);
  if (!back) return back.error;
  coords->front_pins = std::move(*front);
  coords->back_pins = std::move(*back);
  if (auto s = r.skip(8); !s) return s.error;
  return LegacyRecord(TextureCoordsRecord{std::move(coords)});
}

Got<LegacyRecord> read_curve(LegacyReader& r, bool arc) {
  if (auto h = header_only(r); !h) return h.error;
  // An arc takes 5 + 112 = 117 bytes and a plain curve 5. Nothing is kept, but a wrong length
  // would put the cursor inside the next object.
  if (auto s = r.skip(arc ? 5 + 14 * 8 : 5); !s) return s.error;
  return LegacyRecord(SkippedRecord{});
}

}  // namespace

// When known comes back false no byte has been read, so the caller can still offer the name to
// another reader. The slot matters to loops alone, whose edge uses name it as their parent.
Got<LegacyRecord> read_geometry_body(LegacyReader& r, std::string_view name, uint64_t slot, bool& known) {
  known = true;
  if (name == "CVertex") return read_vertex(r);
  if (name == "CEdge") return read_edge(r);
  if (name == "CEdgeUse") return read_edge_use(r);
  if (name == "CLoop") return read_loop(r, slot);
  if (name == "CFace") return read_face(r);
  if (name == "CFaceTextureCoords") return read_texture_coords(r);
  if (name == "CCurve") return read_curve(r, false);
  if (name == "CArcCurve") return read_curve(r, true);
  known = false;
  return LegacyRecord(SkippedRecord{});
}

}  // namespace skp::legacy
