// The cursor over older SketchUp archives: tags, class and back references,
// reserved slot ranges, lists, the counted-list probe and the messages; and
// the pieces every body shares (dispatch, entity header, drawbase, string
// records, attributes, entity references, slot reservation).
#include "models/legacy_bytes.h"

namespace bm::test {
namespace {

using namespace skp::legacy;

TEST(SkpLegacyStream, TagsAndReferences) {
  // The two names lie on both sides of the limit for a class name's length. The longer one is
  // refused at offset 6, after the two-byte tag, schema and length fields, so none of the name is
  // read.
  const std::string name40(40, 'N'), name41(41, 'N');
  run_cases({
      {"a null tag consumes two bytes", Bytes().u16(0).u16(7), "",
       [](LegacyReader& r, auto& got) {
         // A null is a success holding no object, which is why the case expects no error but an
         // empty result. The 7 behind it has to stay unread.
         EXPECT_FALSE(got);
         EXPECT_EQ(r.position, 2u);
       }},
      {"a class name of 40 bytes is read", Bytes().cls(name40), "no reader for class " + name40},
      {"one of 41 fails after its length field", Bytes().cls(name41), "implausible class name length @0x6:"},
      {"long form, top bit: a class reference", Bytes().u16(0x7FFF).u32(0x80000005).header().f64({1, 2, 3}), "",
       [](LegacyReader& r, auto& got) {
         // In the long form, 0x7FFF announces a u32 whose top bit marks a class reference, here to
         // slot 5. The new object takes slot 100, the first free one, because only a class record,
         // not a reference to one, uses up a slot of its own.
         ASSERT_TRUE(got);
         EXPECT_EQ(got->class_name, "CVertex");
         EXPECT_EQ(got->slot, 100u);
         EXPECT_EQ(record_in<VertexRecord>(r, 100)->position, (skp::Point{1, 2, 3}));
       },
       8, [](LegacyReader& r) { known_class(r, 5, "CVertex"); }},
      {"long form without it: a back reference", Bytes().u16(0x7FFF).u32(5), "",
       [](LegacyReader&, auto& got) { EXPECT_EQ(got->class_name, "CEdge"); }, 8,
       [](LegacyReader& r) { known_object(r, 5, "CEdge", EdgeRecord{}); }},
      {"a back reference to a class slot", Bytes().u16(5), "back-ref to class slot 5 @0x2:", nullptr, 8,
       [](LegacyReader& r) { known_class(r, 5, "CEdge"); }},
      {"below the boundary: premodel", Bytes().u16(7), "",
       [](LegacyReader&, auto& got) { EXPECT_EQ(got->class_name, "premodel"); }},
      {"above it and never read", Bytes().u16(0x7FFF).u32(1048600), "back-ref to unwalked slot 1048600", nullptr, 8,
       [](LegacyReader& r) { r.next_slot = r.premodel_boundary = 1048576; }},
      {"inside a reserved range", Bytes().u16(11), "",
       [](LegacyReader&, auto& got) { EXPECT_EQ(got->class_name, "reserved"); }, 8,
       [](LegacyReader& r) { r.reserved = {{10, 3}}, r.total_reserved = 3; }},
      {"past it: compacted", Bytes().u16(14), "",
       [](LegacyReader&, auto& got) {
         // Reserved slots 10, 11 and 12 exist in the file's numbering but have no entry in the
         // table. A raw 14 lies past them, so the three are subtracted and it becomes 11. The case
         // before it uses a raw 11, which lies inside the range and so resolves to "reserved"
         // instead.
         EXPECT_EQ(got->slot, 11u);
         EXPECT_EQ(got->class_name, "CVertex");
       },
       8,
       [](LegacyReader& r) {
         r.reserved = {{10, 3}}, r.total_reserved = 3;
         known_object(r, 11, "CVertex", VertexRecord{});
       }},
      {"a class reference to an unknown slot", Bytes().u16(0x8003), "class-ref to unknown slot 3"},
      {"the same with a hint registers the class there",
       Bytes().u16(0x8003).header().str("Red").u16(0).raw("\x0a\x14\x1e\xff").str("").fill(8).f64({0}).u8(0), "",
       [](LegacyReader& r, auto& got) {
         // The hint stands in for a class record the reader never saw. It registers CMaterial at
         // slot 3 without moving the numbering: the object takes 100 and the next free slot is
         // 101.
         EXPECT_EQ(got->class_name, "CMaterial");
         EXPECT_EQ(r.lookup_class_slot("CMaterial"), 3u);
         EXPECT_EQ(r.next_slot, 101u);
       },
       8, nullptr, "CMaterial"},
      {"a class reference to an object", Bytes().u16(0x8005), "class-ref to non-class slot 5 (CEdge)", nullptr, 8,
       [](LegacyReader& r) { known_object(r, 5, "CEdge", EdgeRecord{}); }},
  });
}

TEST(SkpLegacyStream, ClassRecordThenClassReference) {
  // 0x8064 is a class reference to slot 100, where the class record before it was put. That record
  // uses 100 and its object 101, and the second vertex uses just 102.
  const std::string bytes = Bytes().cls("CVertex").header().f64({1, 2, 3}).u16(0x8064).header().f64({4, 5, 6});
  LegacyReader r(bytes, 0, kTestBase, 8);
  auto first = r.read_object_ref();
  auto second = r.read_object_ref();
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)->slot, 101u);
  EXPECT_EQ((*second)->slot, 102u);
  EXPECT_TRUE(r.slots.at(100).is_class);
}

TEST(SkpLegacyStream, Lists) {
  // null, ref, null, ref, ref: five tags, three slots.
  const std::string refs = Bytes().u16(0).u16(7).u16(0).u16(8).u16(9).u16(10);
  // Nulls take up bytes but do not count towards the three elements asked for. Five tags of two
  // bytes put the cursor at 10, with the last reference left for whatever follows the list.
  LegacyReader r(refs, 0, kTestBase, 8);
  auto list = r.read_object_list(3, false);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<uint64_t>{7, 8, 9}));
  EXPECT_EQ(r.position, 10u);
  // A failing second element ends a lenient list at its tag; a strict one fails.
  const std::string failing = Bytes().u16(7).u16(0x8003).u16(8);
  // Lenient mode rewinds to the start of the failing tag, offset 2, so the caller can go on from a
  // known place. Both modes have to remove their list frame, since a leftover one would be charged
  // with slots reserved later.
  for (bool strict : {false, true}) {
    LegacyReader l(failing, 0, kTestBase, 8);
    auto got = l.read_object_list(3, strict);
    EXPECT_EQ(got.ok(), !strict);
    if (got) {
      EXPECT_EQ(*got, (std::vector<uint64_t>{7}));
    }
    if (!strict) {
      EXPECT_EQ(l.position, 2u);
    }
    EXPECT_TRUE(l.list_frames.empty());
  }
}

TEST(SkpLegacyStream, CountedListProbe) {
  // `position` is where the cursor must stand afterwards: behind the count when one is found, and
  // back at 0 when the probe gives up.
  struct Case {
    std::string bytes;
    uint64_t max;
    std::optional<uint64_t> count;
    uint64_t position;
  };
  // In the first case the four marker bytes are followed by 00 01 00 00. The first non-zero byte
  // is at offset 5 but the count starts at 4, so reading from 5 would give a wrong number instead
  // of 256. The tag after a candidate count must also make sense: 0x8001 names no known class and
  // rejects the 3, while the plain 5 is a possible back reference and confirms it. The last two
  // cases set the search limit, a marker at offset 11 being found and one at 12 not.
  const std::vector<Case> cases = {
      {Bytes().raw("\xFF\xFE\xFF").u8(0).u32(256).u16(0xFFFF), 1000000, 256, 8},  // one byte before the first non-zero
      {Bytes().raw("\xFF\xFE\xFF").u8(0).u32(0).u32(3).u16(0x8001), 100, std::nullopt, 0},  // no class at slot 1
      {Bytes().raw("\xFF\xFE\xFF").u8(0).u32(0).u32(3).u16(0x0005), 100, 3, 12},  // a back reference below next slot
      {Bytes().raw("\xFF\xFE\xFF").u8(0).u32(7).u16(0), 5, std::nullopt, 0},       // above the bound
      {Bytes().raw("\xFF\xFE\xFF").u8(2).u32(7).u16(0), 100, std::nullopt, 0},     // not an empty string
      {Bytes().fill(12).raw("\xFF\xFE\xFF").u8(0).u32(7).u16(0), 100, std::nullopt, 0},  // marker too far
      {Bytes().fill(11).raw("\xFF\xFE\xFF").u8(0).u32(7).u16(0), 100, 7, 19},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    LegacyReader r(cases[i].bytes, 0, kTestBase, 8);
    // The count is consumed but the tag that confirmed it is not, so the list can be read straight
    // away: 11 + 4 + 4 = 19 in the last case.
    EXPECT_EQ(r.probe_counted_list(0, cases[i].max), cases[i].count) << i;
    EXPECT_EQ(r.position, cases[i].position) << i;
  }
}

TEST(SkpLegacyStream, MessagesAndPeeks) {
  const std::string bytes = Bytes().u16(0x1234).fill(40, 'A');
  LegacyReader r(bytes, 0, kTestBase, 8);
  // The message shows up to 32 bytes after the cursor, here the little-endian 34 12 and thirty of
  // the forty 0x41, and then an ellipsis for the cut.
  std::string after = "34 12";
  for (int i = 0; i < 30; ++i) after += " 41";
  EXPECT_EQ(r.context_error("m").message, "m @0x0: \u2026 | " + after + "\u2026");
  r.position = bytes.size();
  EXPECT_TRUE(r.context_error("m").message.ends_with(" | \u2026"));
  // Three bytes are left, so a peek returns fewer than it was asked for instead of failing. A
  // four-byte read fails at offset 39, or 0x27, and leaves the cursor where it was.
  r.position = bytes.size() - 3;
  EXPECT_EQ(r.peek_bytes(26).size(), 3u);
  EXPECT_EQ(r.read_u32().error.message, "unexpected end of data @0x27 (+4)");
  EXPECT_EQ(r.position, bytes.size() - 3);
  // The cursor may lie beyond the end, at 62 or 0x3e. Peeks and messages have to cope with that
  // without reading outside the data.
  r.position = bytes.size() + 20;
  EXPECT_TRUE(r.peek_bytes(4).empty());
  EXPECT_EQ(r.context_error("m").message, "m @0x3e: \u2026 | \u2026");
  // D800 is half of a surrogate pair with no partner and becomes the replacement character, while
  // the letters around it survive. The literals are split because B is a hex digit and would
  // otherwise be taken into the escape before it.
  EXPECT_EQ(decode_utf16_lossy(std::string("A\0\x00\xD8" "B\0", 6)), "A\xEF\xBF\xBD" "B");
  // The offset returned is that of the record's tag, not of the name, and the schema number 7 does
  // not hinder the match. A longer name that merely begins with the one wanted is no match.
  EXPECT_EQ(find_class_record(Bytes().fill(3).cls("CLayer", 7).fill(2).s, "CLayer"), 3u);
  EXPECT_EQ(find_class_record(Bytes().cls("CLayers").s, "CLayer"), std::nullopt);
}

TEST(SkpLegacyShared, DispatchHeaderDrawbaseAndStrings) {
  run_cases({
      {"a class no reader knows", Bytes().cls("CFoo"), "no reader for class CFoo @0xa:"},
      {"major 17 header with flags 0x05", Bytes().cls("CVertex").u16(0).u8(5).fill(2).f64({7, 8, 9}), "",
       [](LegacyReader& r, auto&) {
         // 13 is the class record (tag, schema, length and seven letters), 3 + 2 the header of
         // major 17 and 24 the three doubles. A header read with the wrong length would shift the
         // position and spoil the coordinate checked next.
         EXPECT_EQ(r.position, 13u + 3 + 2 + 24);
         EXPECT_EQ(record_in<VertexRecord>(r, 101)->position[0], 7);
       },
       17},
      {"strings: FF, FFFF then a u32 length",
       Bytes().cls("CSkFont").header().raw("\xFF\xFE\xFF\xFF").u16(0xFFFF).u32(3).raw(std::string("a\0b\0c\0", 6)).fill(15),
       ""},
      {"a string record that is not one", Bytes().cls("CSkFont").header().raw("\xFE\xFF\xFE"), "expected a string record @0xf:"},
  });
  const std::string dispatched = Bytes().cls("CFoo");
  LegacyReader r(dispatched, 0, kTestBase, 8);
  (void)r.read_object_ref();
  // The read itself fails, but the object still keeps slot 101 with a placeholder record. Later
  // objects therefore go on counting from the right number.
  ASSERT_TRUE(r.slots.count(101));
  EXPECT_TRUE(std::holds_alternative<SkippedRecord>(r.slots.at(101).record));

  struct DrawbaseCase {
    std::string tail;
    uint16_t layer;
  };
  // The three tails are a layer written inline, a long-form reference and a short one. Only the
  // short one gives the layer its number, the others leave 0, but each must be consumed to its
  // last byte.
  const std::vector<DrawbaseCase> drawbases = {
      {Bytes().u16(0x8000 | 9).header().str("Walls").fill(8).str("").u16(0).fill(4).str("").fill(21), 0},
      {Bytes().u16(0x7FFF).u32(12), 0},
      {Bytes().u16(5), 5},
  };
  for (const auto& c : drawbases) {
    const std::string bytes = Bytes().u16(3).raw("\x01\x02\x03\x04\x05\x06").raw(c.tail);
    LegacyReader d(bytes, 0, kTestBase, 8);
    known_class(d, 9, "CLayer");
    auto got = read_drawbase(d);
    ASSERT_TRUE(got) << got.error.message;
    EXPECT_EQ(got->material, 3);
    // Of the six bytes after the material, the first, fourth and fifth are kept as flags.
    EXPECT_EQ(got->flags, (std::array<uint8_t, 3>{1, 4, 5}));
    EXPECT_EQ(got->layer, c.layer);
    // The fixed part is eight bytes: two for the material and six for the flags.
    EXPECT_EQ(d.position, 8 + c.tail.size());
  }
  // The long form with the top bit set is a class reference to slot 1, which is not known to be a
  // layer class, so the drawbase is refused.
  const std::string wrong = Bytes().fill(8).u16(0x7FFF).u32(0x80000001);
  LegacyReader w(wrong, 0, kTestBase, 8);
  EXPECT_TRUE(starts_with(read_drawbase(w).error.message, "drawbase layer: unexpected class"));
}

TEST(SkpLegacyShared, AttributesAndEntityRefs) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // Type 11 is an array: a u32 count, then a type byte and value for each element. The first entry
  // has 100000 elements of type 0, which carry no value, and shows that the limit itself is still
  // allowed.
  const std::vector<Case> values = {
      {Bytes().u8(11).u32(100000).fill(100000, '\0'), ""},
      {Bytes().u8(11).u32(100001), "implausible attr array count"},
      {Bytes().u8(5), "unknown attribute value type 0x5"},
      {Bytes().u8(11).u32(1).u8(10).str("x"), ""},
      {Bytes().u8(17).fill(24), ""},
  };
  for (const auto& c : values) {
    // Reading starts at 1 because the type byte is already taken and is passed as an argument.
    LegacyReader r(c.bytes, 1, kTestBase, 8);
    auto got = read_attribute_value(r, uint8_t(c.bytes[0]));
    EXPECT_EQ(got.ok(), c.error.empty()) << c.error;
    if (got) {
      EXPECT_EQ(r.position, c.bytes.size());
    }
    if (!got) {
      EXPECT_TRUE(starts_with(got.error.message, c.error)) << got.error.message;
    }
  }
  // Each round adds an array whose single element is another array, one hundred deep. The reader
  // has to stop by depth, as every count on its own is plausible.
  std::string nested = Bytes().u8(11);
  for (int i = 0; i < 100; ++i) nested += Bytes().u32(1).u8(11).s;
  LegacyReader deep(nested, 1, kTestBase, 8);
  EXPECT_TRUE(starts_with(read_attribute_value(deep, 11).error.message, "attribute arrays nested too deeply"));

  // A container keeps the first texture coordinates among its attributes.
  auto coords = [](double first) {
    // `first` becomes the first element of the front matrix, which is what tells the two
    // coordinate records apart.
    return Bytes().header().fill(4).f64({first, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        .u32(0).u32(0).u32(0).u32(0).s;
  };
  const std::string container = Bytes()
                                    .cls("CAttributeContainer").header()
                                    .cls("CAttributeNamed").header().fill(4).str("D").str("k").u8(4).u32(1).str("").u32(0)
                                    .cls("CFaceTextureCoords").raw(coords(5))
                                    .u16(0x8000 | 104).raw(coords(6))
                                    .u16(0);
  // The container's class takes 100 and the container 101, the named attributes 102 and 103, and
  // the coordinates' class 104, which the second set refers to. The 5 has to survive the 6 that
  // comes later.
  LegacyReader c(container, 0, kTestBase, 8);
  auto got = c.read_object_ref();
  ASSERT_TRUE(got) << got.error.message;
  const auto* record = record_in<AttributeContainerRecord>(c, 101);
  ASSERT_TRUE(record && record->texture_coords);
  EXPECT_EQ(record->texture_coords->front_matrix[0], 5);

  struct RefCaseBytes {
    std::string bytes;
    std::optional<uint64_t> value;
    bool fails;
  };
  for (const auto& e : std::vector<RefCaseBytes>{{Bytes().u16(0), std::nullopt, false},
                                                 {Bytes().u16(9), 9, false},
                                                 {Bytes().u16(0x7FFF).u32(70000), 70000, false},
                                                 {Bytes().u16(0x7FFF).u32(0x80000001), std::nullopt, true},
                                                 {Bytes().u16(0x8001), std::nullopt, true}}) {
    LegacyReader r(e.bytes, 0, kTestBase, 8);
    auto got = read_entity_ref(r);
    // Failure and null are separate outcomes: a null reference succeeds with an empty value, and
    // only class references, short or long, fail. The 70000 needs the long form since it does not
    // fit in a 16-bit tag.
    EXPECT_EQ(!got, e.fails);
    if (got) {
      EXPECT_EQ(*got, e.value);
    }
    if (!got) {
      EXPECT_TRUE(starts_with(got.error.message, "entity ref is a new object"));
    }
  }
}

TEST(SkpLegacyShared, Reservations) {
  LegacyReader r("", 0, kTestBase, 8);
  // The range is kept in the file's numbering, so the two slots reserved earlier are added back to
  // the pending 20 and it starts at 22. The pending slot is then used up, the total grows to 5,
  // and the innermost list frame notes one reservation.
  r.pending_raw_slot = 20;
  r.total_reserved = 2;
  r.list_frames = {0};
  r.reserve_slots(3);
  EXPECT_EQ(r.reserved, (std::vector<std::pair<uint64_t, uint64_t>>{{22, 3}}));
  EXPECT_EQ(r.total_reserved, 5u);
  EXPECT_FALSE(r.pending_raw_slot);
  EXPECT_EQ(r.list_frames.back(), 1u);
}

TEST(SkpLegacyShared, NestingEndsWithAMessage) {
  // Groups of groups of ... each written inline inside the one before.
  std::string chain = Bytes().cls("CAttributeContainer").s;
  // 0x8064 refers to slot 100, the container class at the start of the chain. Two bytes buy one
  // more level, so without a limit on depth this file of 400 kilobytes would take 200000 nested
  // calls.
  for (int i = 0; i < 200000; ++i) chain += Bytes().u16(0x8064).s;  // each header opens the next container
  LegacyReader r(chain, 0, kTestBase, 8);
  auto got = r.read_object_ref();
  ASSERT_FALSE(got);
  EXPECT_TRUE(starts_with(got.error.message, "objects nested too deeply")) << got.error.message.substr(0, 80);
}

}  // namespace
}  // namespace bm::test
