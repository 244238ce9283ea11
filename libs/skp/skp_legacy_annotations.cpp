// The bodies the model does not use but has to read over: texts,
// dimensions, fonts, thumbnails, relationships, construction points and
// lines, section planes and cameras. Texts and dimensions are passed over
// together with the objects written inside them.
#include <cmath>
#include <cstring>

#include "skp/skp_legacy.h"

namespace skp::legacy {

namespace {

// How far ahead of the cursor `find_text` looks for the string, in bytes.
constexpr uint64_t kTextWindow = 512;

// Reads the two leading parts in their stored order and drops the values; what counts is that the
// cursor ends up behind both.
Got<Done> header_and_drawbase(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  if (auto b = read_drawbase(r); !b) return b.error;
  return Done{};
}

// Reads a reference for its effect on the reader. It cannot be a plain skip: an object written in
// place has no fixed length, and it takes a slot that later back references count on.
Got<Done> ref(LegacyReader& r, const char* hint) {
  auto got = r.read_object_ref(hint);
  if (!got) return got.error;
  return Done{};
}

Got<Done> entity_ref(LegacyReader& r) {
  auto got = read_entity_ref(r);
  if (!got) return got.error;
  return Done{};
}

Got<Done> string(LegacyReader& r) {
  auto got = read_string_record(r);
  if (!got) return got.error;
  return Done{};
}

// The text's string record: the first marker whose preceding bytes hold
// the values a text stores before its string.
std::optional<uint64_t> find_text(const LegacyReader& r) {
  // A bare FF FE FF could be chance data, so the bytes before it must agree: a 32-bit 1 eleven
  // bytes back, a 32-bit value of at most 8 five bytes back, and a byte 1 directly before. `m >=
  // 11` keeps the first offset from going below zero. These bytes may lie before the cursor.
  const std::string_view d = r.data;
  const uint64_t end = std::min<uint64_t>(r.position + kTextWindow, d.size());
  for (uint64_t m = r.position; m + 3 <= end; ++m) {
    if (d.substr(m, 3) != "\xFF\xFE\xFF") continue;
    if (m >= 11 && le32_at(d, m - 11) == 1 && le32_at(d, m - 5) <= 8 && d[m - 1] == 1) return m;
    // Together with the loop's own step this passes the whole rejected marker.
    m += 2;
  }
  return std::nullopt;
}

// The stretch between the font and the string has no known length, so the cursor jumps to the
// marker that `find_text` accepts. Without one the text fails, since the start of the next object
// would be unknown.
Got<LegacyRecord> read_text(LegacyReader& r) {
  if (auto h = header_and_drawbase(r); !h) return h.error;
  if (auto font = ref(r, "CSkFont"); !font) return font.error;
  auto at = find_text(r);
  if (!at) return r.context_error("text delimiter not found");
  r.position = *at;
  if (auto text = string(r); !text) return text.error;
  if (auto s = r.skip(5); !s) return s.error;
  // Passes over back references in the long form: the tag 0x7FFF, then a 32-bit value whose top
  // bit is clear. The byte at +5 is the highest of that little-endian value. Anything else is left
  // for the caller to read as the next tag.
  for (std::string_view d = r.data; r.position + 6 <= d.size();) {
    const bool long_back_ref = d.substr(r.position, 2) == "\xFF\x7F" && (uint8_t(d[r.position + 5]) & 0x80) == 0;
    if (!long_back_ref) break;
    r.position += 6;
  }
  return LegacyRecord(SkippedRecord{});
}

Got<LegacyRecord> read_dimension(LegacyReader& r) {
  if (auto h = header_and_drawbase(r); !h) return h.error;
  if (auto text = string(r); !text) return text.error;
  if (auto font = ref(r, "CSkFont"); !font) return font.error;
  // Two entity references stand between fixed gaps: 37 bytes, a reference, 42 bytes, a reference,
  // then the 82 bytes skipped below.
  for (uint64_t gap : {37, 42}) {
    if (auto s = r.skip(gap); !s) return s.error;
    if (auto e = entity_ref(r); !e) return e.error;
  }
  if (auto s = r.skip(82); !s) return s.error;
  return LegacyRecord(SkippedRecord{});
}

Got<LegacyRecord> read_font(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  if (auto name = string(r); !name) return name.error;
  if (auto s = r.skip(15); !s) return s.error;
  return LegacyRecord(SkippedRecord{});
}

// The camera and the image may be written in place here, so both go through `ref` and are read by
// their own body readers.
Got<LegacyRecord> read_thumbnail(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  if (auto camera = ref(r, "CCamera"); !camera) return camera.error;
  if (auto dib = ref(r, "CDib"); !dib) return dib.error;
  return LegacyRecord(SkippedRecord{});
}

Got<LegacyRecord> read_relationship(LegacyReader& r) {
  if (auto h = read_entity_header(r); !h) return h.error;
  for (int i = 0; i < 2; ++i) {
    if (auto e = entity_ref(r); !e) return e.error;
  }
  return LegacyRecord(SkippedRecord{});
}

Got<LegacyRecord> read_construction_point(LegacyReader& r) {
  if (auto h = header_and_drawbase(r); !h) return h.error;
  // Six 8-byte values and one byte, 49 bytes in all.
  if (auto s = r.skip(6 * 8 + 1); !s) return s.error;
  return LegacyRecord(SkippedRecord{});
}

// Whether the two bytes `c` past the cursor could be the tag of a following object. Besides the
// two special tags, a value with the top bit set fits if its low 15 bits name a class record:
// 0x8005 fits when slot 5 holds a class. A plain back reference is not accepted as evidence.
bool tail_tag_fits(const LegacyReader& r, uint64_t c, bool zero_too) {
  if (r.position + c + 2 > r.data.size()) return false;
  const std::string_view d = r.data;
  const auto tag = uint16_t(uint8_t(d[r.position + c]) | uint8_t(d[r.position + c + 1]) << 8);
  if (tag == 0x7FFF || tag == 0xFFFF || (zero_too && tag == 0)) return true;
  if (!(tag & 0x8000)) return false;
  auto found = r.slots.find(tag & 0x7FFF);
  return found != r.slots.end() && found->second.is_class;
}

// The bytes that end a construction line, learnt from the first one of a pass.
uint64_t construction_line_tail(const LegacyReader& r) {
  // Must be called with the cursor right behind the line's eight doubles, because the candidate
  // lengths are measured from there. Major version 17 tries 7 first, the others 4.
  if (r.construction_line_tail) return *r.construction_line_tail;
  const std::array<uint64_t, 3> candidates = r.major == 17 ? std::array<uint64_t, 3>{7, 0, 4}
                                                           : std::array<uint64_t, 3>{4, 0, 7};
  // A zero tag is weak evidence, as zero bytes are common, so all lengths are tried without it
  // before it is allowed. If nothing fits, the first candidate is used.
  for (bool zero_too : {false, true}) {
    for (uint64_t c : candidates) {
      if (tail_tag_fits(r, c, zero_too)) return c;
    }
  }
  return candidates[0];
}

Got<LegacyRecord> read_construction_line(LegacyReader& r) {
  if (auto h = header_and_drawbase(r); !h) return h.error;
  if (auto s = r.skip(8 * 8); !s) return s.error;
  const uint64_t tail = construction_line_tail(r);
  // Stored even when it was the fallback, so later lines of this reader use the same length
  // without probing.
  r.construction_line_tail = tail;
  if (auto s = r.skip(tail); !s) return s.error;
  return LegacyRecord(SkippedRecord{});
}

Got<LegacyRecord> read_section_plane(LegacyReader& r) {
  if (auto h = header_and_drawbase(r); !h) return h.error;
  // An optional reference may stand before the four doubles, with nothing to announce it. The next
  // 8 bytes are therefore tried as a double: 0.5 is taken as the first of the four, while 12.0 or
  // a NaN means a reference is read first. The 0.0001 leaves room for rounding. Peeking leaves the
  // cursor in place for either reading.
  const std::string_view first = r.peek_bytes(8);
  if (first.size() < 8) return r.context_error("section plane truncated");
  double value = 0;
  std::memcpy(&value, first.data(), 8);
  if (std::isnan(value) || std::fabs(value) > 1.0001) {
    if (auto before = ref(r, nullptr); !before) return before.error;
  }
  if (auto s = r.skip(4 * 8); !s) return s.error;
  // The two strings are optional, and their marker is the sign that they are there.
  if (r.marker_at(r.position)) {
    for (int i = 0; i < 2; ++i) {
      if (auto dropped = string(r); !dropped) return dropped.error;
    }
  }
  return LegacyRecord(SkippedRecord{});
}

// The 137 bytes and the 16-bit value put the string at a fixed distance from the camera's start,
// which `scan_style` also relies on.
Got<LegacyRecord> read_camera(LegacyReader& r) {
  if (auto s = r.skip(137); !s) return s.error;
  if (auto t = r.read_u16(); !t) return t.error;
  if (auto name = string(r); !name) return name.error;
  if (auto s = r.skip(33); !s) return s.error;
  return LegacyRecord(SkippedRecord{});
}

using Reader = Got<LegacyRecord> (*)(LegacyReader&);

// Names are compared exactly; a new body is added by a row here.
constexpr std::pair<std::string_view, Reader> kReaders[] = {
    {"CText", &read_text},
    {"CDimensionLinear", &read_dimension},
    {"CSkFont", &read_font},
    {"CThumbnail", &read_thumbnail},
    {"CRelationship", &read_relationship},
    {"CConstructionPoint", &read_construction_point},
    {"CConstructionLine", &read_construction_line},
    {"CSectionPlane", &read_section_plane},
    {"CCamera", &read_camera},
};

}  // namespace

Got<LegacyRecord> read_annotation_body(LegacyReader& r, std::string_view name, bool& known) {
  for (const auto& [class_name, reader] : kReaders) {
    if (class_name == name) {
      known = true;
      return reader(r);
    }
  }
  // Tells the caller that the class is not handled here and nothing was read; the record returned
  // is then just a filler.
  known = false;
  return LegacyRecord(SkippedRecord{});
}

}  // namespace skp::legacy
