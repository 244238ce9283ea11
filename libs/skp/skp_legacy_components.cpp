// The bodies of component definitions, instances, groups and images. Parts
// of a definition whose length is not known are found by the next string
// record or by the thumbnail's tag a few bytes ahead.
#include "skp/skp_legacy.h"

namespace skp::legacy {

namespace {

// Counts above these limits are taken as a sign that the cursor is misplaced, not as real sizes.
constexpr uint32_t kMaxDefLayers = 10000;
constexpr uint64_t kMaxDefEntities = 5000000;
constexpr uint32_t kMaxRelationships = 100000;
// The 16 bytes before the name's string record plus its 3-byte marker.
constexpr uint64_t kNameWindow = 19;
constexpr uint64_t kThumbnailWindow = 96;

// Stored row by row; kept with the 3 x 3 part transposed.
Transform arrange(const std::array<double, 13>& s) {
  // The second stored value moves to index 3 and the fourth to index 1; the last four values keep
  // their places.
  return {s[0], s[3], s[6], s[1], s[4], s[7], s[2], s[5], s[8], s[9], s[10], s[11], s[12]};
}

Got<Done> read_def_layers(LegacyReader& r) {
  auto count = r.read_u32();
  if (!count) return count.error;
  if (*count > kMaxDefLayers) return r.context_error("implausible def layer count");
  for (uint32_t i = 0; i < *count; ++i) {
    // Zero tags before a layer are passed over, otherwise each would be read as a null reference
    // and use up one of the counted layers. At the end of the data the peek fails, which ends the
    // loop.
    for (auto t = r.peek_u16(); t && *t == 0; t = r.peek_u16()) r.position += 2;
    auto layer = r.read_object_ref("CLayer");
    if (!layer) return layer.error;
  }
  auto t = r.read_u16();
  if (!t) return t.error;
  // The closing value is 2 bytes long, or 6 when it is 0x7FFF and a 32-bit value follows.
  if (*t == 0x7FFF) {
    if (auto v = r.read_u32(); !v) return v.error;
  }
  return Done{};
}

// From major version 20 the list is probed for first; when that finds nothing, or in older files,
// the count is the second of two 32-bit values.
Got<uint64_t> read_entity_count(LegacyReader& r) {
  std::optional<uint64_t> count;
  if (r.major >= 20) count = r.probe_counted_list(r.position, kMaxDefEntities);
  if (!count) {
    if (auto ignored = r.read_u32(); !ignored) return ignored.error;
    auto e = r.read_u32();
    if (!e) return e.error;
    count = *e;
  }
  // A zero or oversized count may come from a misplaced read, so the list is probed for from the
  // count's own 4 bytes. If the probe finds nothing, zero stands as an empty definition and an
  // oversized count is an error.
  if (*count == 0 || *count > kMaxDefEntities) {
    if (auto found = r.probe_counted_list(r.position - 4, kMaxDefEntities)) count = found;
    if (*count > kMaxDefEntities) return r.context_error("implausible def entity count");
  }
  return *count;
}

Got<Done> read_relationships(LegacyReader& r) {
  auto n = r.read_u32();
  if (!n) return n.error;
  uint64_t count = *n;
  // An implausible count gets a second try from its own 4 bytes before the definition is given up.
  if (count > kMaxRelationships) {
    auto found = r.probe_counted_list(r.position - 4, kMaxRelationships);
    if (!found) return r.context_error("definition list misaligned");
    count = *found;
  }
  for (uint64_t i = 0; i < count; ++i) {
    if (auto rel = r.read_object_ref("CRelationship"); !rel) return rel.error;
  }
  return Done{};
}

// Moves up to 4 bytes on when the name's string record is not where expected.
void realign_on_name(LegacyReader& r) {
  // Expects the marker 16 bytes ahead and otherwise tries 17 to 20. If it stands at 18, the cursor
  // moves 2, so that the caller's fixed skip of 16 lands on it. With no marker found the cursor
  // stays.
  const std::string_view ahead = r.peek_bytes(kNameWindow);
  if (ahead.size() == kNameWindow && ahead.substr(16, 3) == "\xFF\xFE\xFF") return;
  for (uint64_t k = 1; k <= 4; ++k) {
    if (r.marker_at(r.position + 16 + k)) {
      r.position += k;
      return;
    }
  }
}

Got<Done> read_thumbnail_tail(LegacyReader& r) {
  // Unset until a thumbnail class has been seen; until then just the full class record can match
  // below.
  const auto thumbnail_class = r.lookup_class_slot("CThumbnail");
  const std::string_view d = r.data;
  for (uint64_t i = 0; i < kThumbnailWindow; ++i) {
    const uint64_t p = r.position + i;
    // A new-class record is FF FF, a schema that is not compared, the length 10 and the name: 6 +
    // 10 = 16 bytes.
    const bool new_class = p + 16 <= d.size() && d.substr(p, 2) == "\xFF\xFF" && d[p + 4] == 10 && d[p + 5] == 0 &&
                           d.substr(p + 6, 10) == "CThumbnail";
    if (!new_class && !(thumbnail_class && is_class_ref_at(d, p, *thumbnail_class))) continue;
    // The cursor goes to the tag itself, so that the normal reference reader handles the class and
    // the object, slots included.
    r.position = p;
    auto thumbnail = r.read_object_ref("CThumbnail");
    if (!thumbnail) return thumbnail.error;
    return Done{};
  }
  return r.context_error("definition tail: thumbnail not found");
}

// The parts must be read in this order, as none is found by an offset. The entities' bodies go
// into the slot table while the list is read; the definition keeps their slots.
Got<LegacyRecord> read_definition(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  if (auto s = r.skip(r.major > 16 ? 22 : 20); !s) return s.error;
  if (auto layers = read_def_layers(r); !layers) return layers.error;
  auto count = read_entity_count(r);
  if (!count) return count.error;
  DefinitionRecord out;
  auto entities = r.read_object_list(*count, true);
  if (!entities) return entities.error;
  out.entities = std::move(*entities);
  if (auto rel = read_relationships(r); !rel) return rel.error;
  if (auto ignored = r.read_u16(); !ignored) return ignored.error;
  // Must come before the skip of 16, which assumes the corrected position.
  realign_on_name(r);
  if (auto s = r.skip(16); !s) return s.error;
  auto name = read_string_record(r);
  if (!name) return name.error;
  out.name = std::move(*name);
  for (int i = 0; i < 2; ++i) {
    if (auto dropped = read_string_record(r); !dropped) return dropped.error;
  }
  if (auto ignored = r.read_u32(); !ignored) return ignored.error;
  if (auto tail = read_thumbnail_tail(r); !tail) return tail.error;
  return LegacyRecord(std::move(out));
}

Got<LegacyRecord> read_instance(LegacyReader& r, std::string_view class_name) {
  if (auto h = read_entity_header(r); !h) return h.error;
  InstanceRecord out;
  out.is_group = class_name == "CGroup";
  auto base = read_drawbase(r);
  if (!base) return base.error;
  out.base = *base;
  auto definition = r.read_object_ref("CComponentDefinition");
  if (!definition) return definition.error;
  if (!*definition) return r.context_error("instance definition ref is null");
  // An object that lies before the reader's starting point has the class name "premodel" and is
  // refused here too, with that name in the message.
  if ((*definition)->class_name != "CComponentDefinition") {
    return r.context_error("instance definition ref is " + (*definition)->class_name);
  }
  out.definition = (*definition)->slot;
  auto stored = r.read_f64_array<13>();
  if (!stored) return stored.error;
  out.transform = arrange(*stored);
  auto name = read_string_record(r);
  if (!name) return name.error;
  out.name = std::move(*name);
  // The 16 extra bytes depend on the class schema: groups have them from 1, instances from 5, so
  // an instance of schema 4 ends at its name. With no schema known they are assumed present.
  const auto schema = r.lookup_class_schema(class_name);
  if (!schema || *schema >= (out.is_group ? 1u : 5u)) {
    if (auto s = r.skip(16); !s) return s.error;
  }
  return LegacyRecord(std::move(out));
}

Got<LegacyRecord> read_image(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  ImageRecord out;
  auto base = read_drawbase(r);
  if (!base) return base.error;
  out.base = *base;
  // Unlike an instance, an image takes a definition reference of any class, as long as it is not
  // null.
  auto definition = r.read_object_ref();
  if (!definition) return definition.error;
  if (!*definition) return r.context_error("image definition is null");
  out.definition = (*definition)->slot;
  // Images store 12 values; the thirteenth is set to 1.0 so that `arrange` serves both.
  auto stored = r.read_f64_array<12>();
  if (!stored) return stored.error;
  std::array<double, 13> s{};
  std::copy(stored->begin(), stored->end(), s.begin());
  s[12] = 1.0;
  out.transform = arrange(s);
  if (auto skip = r.skip(8); !skip) return skip.error;
  if (auto dropped = read_string_record(r); !dropped) return dropped.error;
  if (auto skip = r.skip(16); !skip) return skip.error;
  return LegacyRecord(std::move(out));
}

}  // namespace

Got<LegacyRecord> read_component_body(LegacyReader& r, std::string_view name, bool& known) {
  known = true;
  if (name == "CComponentDefinition") return read_definition(r);
  if (name == "CComponentInstance" || name == "CGroup") return read_instance(r, name);
  if (name == "CImage") return read_image(r);
  // Reached when no name matched; nothing has been read, so the caller can try another reader.
  known = false;
  return LegacyRecord(SkippedRecord{});
}

}  // namespace skp::legacy
