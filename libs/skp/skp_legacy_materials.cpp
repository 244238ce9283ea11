// The bodies of materials, layers and texture images. A material is a
// colour or a texture: an image object followed by a size block found by the
// next string record. Layers carry the same kind of block, read over.
#include "skp/skp_legacy.h"

namespace skp::legacy {

namespace {

// dib is the slot of the image object, not its bytes. Materials copy these fields into their
// record, while layers drop the whole block.
struct TextureBlock {
  uint64_t dib = 0;
  std::pair<double, double> scale{};
  std::string file;
  Colour color{};
  double transparency = 0;
  bool use_transparency = false;
};

// The 8 ignored bytes, the transparency and its switch that end both forms.
Got<Done> read_transparency(LegacyReader& r, double& transparency, bool& use) {
  // The two results are assigned after both reads have succeeded, so a failure leaves the caller's
  // values as they were.
  if (auto s = r.skip(8); !s) return s.error;
  auto t = r.read_f64();
  if (!t) return t.error;
  auto flag = r.read_u8();
  if (!flag) return flag.error;
  transparency = *t;
  use = *flag != 0;
  return Done{};
}

Got<TextureBlock> read_texture_block(LegacyReader& r) {
  TextureBlock out;
  // The lead-in is one byte up to major version 16 and two from 17 on. One byte too many or too
  // few would misread the tag of the image reference.
  if (auto s = r.skip(r.major <= 16 ? 1 : 2); !s) return s.error;
  auto dib = r.read_object_ref("CDib");
  if (!dib) return dib.error;
  if (!*dib) return r.context_error("texture dib is null");
  // read_material later uses this record without a null test and relies on the check made here.
  if (!r.record_at<DibRecord>((*dib)->slot)) return r.context_error("texture object is not a dib");
  out.dib = (*dib)->slot;
  // The window is peeked, so the cursor stays at the start of the size block. A marker at 16 means
  // the two scale values come first; at 20, four more bytes precede them. Both positions fit in
  // the 28 bytes, and the first marker found decides.
  const std::string_view window = r.peek_bytes(28);
  const size_t at = window.size() < 3 ? std::string_view::npos : window.find("\xFF\xFE\xFF");
  if (at == std::string_view::npos) return r.context_error("texture size block: no string marker");
  if (at != 16 && at != 20) return r.context_error("texture size block misaligned");
  if (at == 20) {
    if (auto ignored = r.read_u32(); !ignored) return ignored.error;
  }
  auto scale = r.read_f64_array<2>();
  if (!scale) return scale.error;
  out.scale = {(*scale)[0], (*scale)[1]};
  auto file = read_string_record(r);
  if (!file) return file.error;
  out.file = std::move(*file);
  // Nine bytes are consumed but only the first four become the colour.
  auto colour = r.read_bytes(9);
  if (!colour) return colour.error;
  for (size_t i = 0; i < 4; ++i) out.color[i] = uint8_t((*colour)[i]);
  if (auto dropped = read_string_record(r); !dropped) return dropped.error;
  if (auto t = read_transparency(r, out.transparency, out.use_transparency); !t) return t.error;
  return out;
}

Got<LegacyRecord> read_material(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  MaterialRecord out;
  auto name = read_string_record(r);
  if (!name) return name.error;
  out.name = std::move(*name);
  auto type = r.read_u16();
  if (!type) return type.error;
  if (*type != 0) {
    auto block = read_texture_block(r);
    if (!block) return block.error;
    // The model copies the image once per material that names it.
    const auto* dib = r.record_at<DibRecord>(block->dib);
    // Comparing before subtracting keeps the unsigned budget from wrapping. A file of 1000 bytes
    // starts with 6096, so a 900-byte image can serve six materials, which leaves 696, and the
    // seventh is refused.
    if (dib->bytes.size() > r.texture_budget) return r.context_error("more texture bytes than the file can hold");
    r.texture_budget -= dib->bytes.size();
    out.has_texture = true;
    out.texture = block->dib;
    out.texture_file = std::move(block->file);
    out.texture_scale = block->scale;
    out.color = block->color;
    out.transparency = block->transparency;
    out.use_transparency = block->use_transparency;
    return LegacyRecord(std::move(out));
  }
  auto colour = r.read_bytes(4);
  if (!colour) return colour.error;
  for (size_t i = 0; i < 4; ++i) out.color[i] = uint8_t((*colour)[i]);
  if (auto dropped = read_string_record(r); !dropped) return dropped.error;
  if (auto t = read_transparency(r, out.transparency, out.use_transparency); !t) return t.error;
  return LegacyRecord(std::move(out));
}

Got<LegacyRecord> read_layer(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  auto name = read_string_record(r);
  if (!name) return name.error;
  // Steps over at most eight bytes to reach the string marker, and over none if the cursor is
  // already there. If no marker turns up, the string read that follows meets whatever is at the
  // cursor.
  for (int i = 0; i < 8 && !r.marker_at(r.position); ++i) {
    if (auto s = r.skip(1); !s) return s.error;
  }
  if (auto dropped = read_string_record(r); !dropped) return dropped.error;
  auto type = r.read_u16();
  if (!type) return type.error;
  // Only the low byte selects the form: 0x0100 is read as a plain layer and 0x0101 as a textured
  // one.
  if ((*type & 0xFF) != 0) {
    // The block has no fixed size and may contain a new image object with a slot of its own, so it
    // is parsed even though its values are dropped.
    if (auto block = read_texture_block(r); !block) return block.error;
    if (auto s = r.skip(4); !s) return s.error;
  } else {
    if (auto s = r.skip(4); !s) return s.error;
    if (auto dropped = read_string_record(r); !dropped) return dropped.error;
    if (auto s = r.skip(21); !s) return s.error;
  }
  return LegacyRecord(LayerRecord{std::move(*name)});
}

// Unlike materials and layers, an image has no entity header before its fields.
Got<LegacyRecord> read_dib(LegacyReader& r) {
  if (auto s = r.skip(4); !s) return s.error;
  auto n = r.read_u32();
  if (!n) return n.error;
  // A length beyond the whole file gets this message. A smaller one that still runs past the end
  // fails in read_bytes.
  if (*n > r.data.size()) return r.context_error("implausible dib length " + std::to_string(*n));
  auto bytes = r.read_bytes(*n);
  if (!bytes) return bytes.error;
  return LegacyRecord(DibRecord{std::string(*bytes)});
}

}  // namespace

// Sets known to false without reading anything when the name is not handled here, so the cursor is
// still at the start of the body.
Got<LegacyRecord> read_material_body(LegacyReader& r, std::string_view name, bool& known) {
  known = true;
  if (name == "CMaterial") return read_material(r);
  if (name == "CLayer") return read_layer(r);
  if (name == "CDib") return read_dib(r);
  known = false;
  return LegacyRecord(SkippedRecord{});
}

}  // namespace skp::legacy
