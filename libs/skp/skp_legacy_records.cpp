// The dispatch of object bodies by class name, and the pieces the bodies
// share: the entity header, the drawbase block, string records, attribute
// containers with their named attributes, and references that must point
// back to an object already written.
#include "skp/skp_legacy.h"

namespace skp::legacy {

namespace {

constexpr uint32_t kMaxAttrArray = 100000;

// A container body is an entity header followed by references up to a zero end mark. Each
// reference is read even after texture coordinates have been found, because reading it is what
// moves the position to the next one.
Got<LegacyRecord> read_attribute_container(LegacyReader& r) {
  auto header = read_entity_header(r);
  if (!header) return header.error;
  AttributeContainerRecord out;
  // The condition lets a failed end check into the loop so that the next line can return its
  // error; only a successful "yes" ends the loop.
  for (auto end = r.at_zero_end(); !end || !*end; end = r.at_zero_end()) {
    if (!end) return end.error;
    auto ref = r.read_object_ref("CAttributeNamed");
    if (!ref) return ref.error;
    if (out.texture_coords || !*ref) continue;
    // The first reference whose slot holds a TextureCoordsRecord wins; null references and other
    // records add nothing.
    if (const auto* coords = r.record_at<TextureCoordsRecord>((*ref)->slot)) out.texture_coords = coords->coords;
  }
  return LegacyRecord(std::move(out));
}

// Keys and values are parsed only to find where the body ends, then dropped, so the slot ends up
// with a SkippedRecord. An empty key closes the list, and four more bytes follow it.
Got<LegacyRecord> read_attribute_named(LegacyReader& r) {
  auto header = read_entity_header(r);
  if (!header) return header.error;
  if (auto s = r.skip(4); !s) return s.error;
  if (auto dictionary = read_string_record(r); !dictionary) return dictionary.error;
  while (true) {
    auto key = read_string_record(r);
    if (!key) return key.error;
    if (key->empty()) break;
    auto type = r.read_u8();
    if (!type) return type.error;
    if (auto value = read_attribute_value(r, *type); !value) return value.error;
  }
  if (auto tail = r.read_u32(); !tail) return tail.error;
  return LegacyRecord(SkippedRecord{});
}

// `known` separates "not a class of this reader" from a failed read. When it comes back false the
// returned record is only a filler, and the caller must try elsewhere or report the class.
Got<LegacyRecord> read_attribute_body(LegacyReader& r, std::string_view name, bool& known) {
  known = true;
  if (name == "CAttributeContainer") return read_attribute_container(r);
  if (name == "CAttributeNamed") return read_attribute_named(r);
  known = false;
  return LegacyRecord(SkippedRecord{});
}

using BodyReader = Got<LegacyRecord> (*)(LegacyReader&, std::string_view, bool&);

}  // namespace

// The slot number is taken and a placeholder stored before the body is read, so objects nested in
// the body get later numbers. Moving this below the read would shift the numbers that references
// rely on.
Got<ObjRef> read_object_body(LegacyReader& r, uint32_t class_name) {
  const uint64_t slot = r.next_slot++;
  r.slots[slot] = SlotEntry{false, class_name, SkippedRecord{}};
  const std::string name = r.class_name(class_name);
  bool known = false;
  Got<LegacyRecord> body = read_geometry_body(r, name, slot, known);
  // The readers are tried in turn until one claims the class. One that doesn't must leave the
  // position alone, since the next starts from the same place.
  for (BodyReader next : {&read_material_body, &read_component_body, &read_annotation_body, &read_attribute_body}) {
    if (known) break;
    body = next(r, name, known);
  }
  // This test comes before the one on `body`, because for an unclaimed class `body` holds a filler
  // that looks like success.
  if (!known) return r.context_error("no reader for class " + name);
  if (!body) return body.error;
  // The entry is looked up again by number, since reading the body may have added slots in the
  // meantime.
  r.slots[slot].record = std::move(*body);
  if (name == "CText" || name == "CDimensionLinear") r.pending_raw_slot = r.next_slot;
  return ObjRef{slot, name};
}

// Returns the slot of the entity's attribute container, or nothing for a null reference. In the
// `version17` layout a flag byte follows, with one extra byte for each bit set: flags 0x05 have
// two bits, so two bytes are skipped.
Got<std::optional<uint64_t>> read_entity_header(LegacyReader& r) {
  auto ref = r.read_object_ref("CAttributeContainer");
  if (!ref) return ref.error;
  if (r.version17) {
    auto flags = r.read_u8();
    if (!flags) return flags.error;
    if (auto s = r.skip(uint64_t(__builtin_popcount(*flags))); !s) return s.error;
  }
  return *ref ? std::optional<uint64_t>((*ref)->slot) : std::nullopt;
}

Got<Drawbase> read_drawbase(LegacyReader& r) {
  auto block = r.read_bytes(8);
  if (!block) return block.error;
  Drawbase out;
  // The material is stored low byte first: bytes 0x34 0x12 give 0x1234.
  out.material = uint16_t(uint8_t((*block)[0]) | uint8_t((*block)[1]) << 8);
  out.flags = {uint8_t((*block)[2]), uint8_t((*block)[5]), uint8_t((*block)[6])};
  // Only peeked, because read_object_ref must read the same two bytes itself when a layer object
  // is written inline. In the other cases the position is moved past them by hand below.
  auto t = r.peek_u16();
  if (!t) return t.error;
  const auto layer_class = r.lookup_class_slot("CLayer");
  // An inline object starts with its class slot plus the high bit, so class slot 5 appears as
  // 0x8005. Slots above 0x7FFF don't fit this short form.
  if (layer_class && *layer_class <= 0x7FFF && *t == (*layer_class | 0x8000)) {
    auto layer = r.read_object_ref("CLayer");
    if (!layer) return layer.error;
    return out;
  }
  r.position += 2;
  if (*t == 0x7FFF) {
    auto v = r.read_u32();
    if (!v) return v.error;
    if (*v & 0x80000000u) return r.context_error("drawbase layer: unexpected class");
    return out;
  }
  out.layer = *t;
  return out;
}

// The length grows in steps: one byte, then 16 bits if that byte is 0xFF, then 32 bits if those
// are 0xFFFF. It counts UTF-16 units, so 0xFF followed by a 16-bit 300 reads 600 bytes. The 64-bit
// `length` keeps the doubling from overflowing.
Got<std::string> read_string_record(LegacyReader& r) {
  if (!r.marker_at(r.position)) return r.context_error("expected a string record");
  r.position += 3;
  auto length8 = r.read_u8();
  if (!length8) return length8.error;
  uint64_t length = *length8;
  if (length == 0xFF) {
    auto length16 = r.read_u16();
    if (!length16) return length16.error;
    length = *length16;
    if (length == 0xFFFF) {
      auto length32 = r.read_u32();
      if (!length32) return length32.error;
      length = *length32;
    }
  }
  auto units = r.read_bytes(2 * length);
  if (!units) return units.error;
  return decode_utf16_lossy(*units);
}

// Moves past one value without keeping it. An unknown type has to be an error: its size isn't
// known, so the next key could not be found. Type 11, an array, leaves the switch and recurses,
// each element carrying its own type byte.
Got<Done> read_attribute_value(LegacyReader& r, uint8_t type, int depth) {
  switch (type) {
    case 0:
      return Done{};
    case 4:
    case 9:
      return r.skip(4);
    case 6:
    case 12:
      return r.skip(8);
    case 7:
      return r.skip(1);
    case 10: {
      auto text = read_string_record(r);
      if (!text) return text.error;
      return Done{};
    }
    case 17:
    case 18:
      return r.skip(24);
    case 11:
      break;
    default: {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%#x", unsigned(type));
      return r.context_error(std::string("unknown attribute value type ") + buf);
    }
  }
  if (depth >= r.limits.max_array_depth) return r.context_error("attribute arrays nested too deeply");
  auto n = r.read_u32();
  if (!n) return n.error;
  // Checked before the loop, so a huge count fails at once. It bounds one array; nesting is
  // bounded by the depth test above.
  if (*n > kMaxAttrArray) return r.context_error("implausible attr array count");
  for (uint32_t i = 0; i < *n; ++i) {
    auto element = r.read_u8();
    if (!element) return element.error;
    if (auto value = read_attribute_value(r, *element, depth + 1); !value) return value.error;
  }
  return Done{};
}

// Reads a reference that may point only to an existing slot. 0 means none, 0x7FFF announces a
// 32-bit slot number, and other values below 0x8000 are the slot itself, so 0x0012 is slot 18. A
// set high bit, in either width, would start a new object and is refused.
Got<std::optional<uint64_t>> read_entity_ref(LegacyReader& r) {
  auto t = r.read_u16();
  if (!t) return t.error;
  if (*t == 0) return std::optional<uint64_t>();
  if (*t == 0xFFFF || (*t & 0x8000) != 0) return r.context_error("entity ref is a new object");
  if (*t != 0x7FFF) return std::optional<uint64_t>(*t);
  auto v = r.read_u32();
  if (!v) return v.error;
  if (*v & 0x80000000u) return r.context_error("entity ref is a new object");
  return std::optional<uint64_t>(*v);
}

}  // namespace skp::legacy
