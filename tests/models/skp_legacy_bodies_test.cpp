// The object bodies of older SketchUp archives, one table of cases per
// kind of record: geometry, materials and layers, components and images,
// and the annotations that are read over.
#include <cmath>
#include <limits>

#include "models/legacy_bytes.h"

namespace bm::test {
namespace {

using namespace skp::legacy;

// Objects the cases refer back to: 5 a vertex, 6 an edge use, 7 a loop,
// 8 a definition.
void world(LegacyReader& r) {
  // The entries carry just enough for a lookup to succeed and its kind to be checked. Their slots
  // stay far below the 100 at which the cases start numbering, so nothing read from the bytes
  // lands on them.
  known_object(r, 5, "CVertex", VertexRecord{});
  known_object(r, 6, "CEdgeUse", EdgeUseRecord{EdgeUse{42, 1}});
  known_object(r, 7, "CLoop", LoopRecord{{EdgeUse{42, 1}}});
  known_object(r, 8, "CComponentDefinition", DefinitionRecord{});
  // Set to the first of these slots, so that 5 to 8 are not below the boundary while the 3 used in
  // several cases is.
  r.premodel_boundary = 5;
}

// Prepares a reader that is in the middle of loop `loop`, with `pending` as the slot number left
// open by an earlier text, or none. The lambda copies its arguments because it runs later, from
// the table of cases.
std::function<void(LegacyReader&)> in_loop(uint64_t loop, std::optional<uint64_t> pending) {
  return [=](LegacyReader& r) {
    world(r);
    r.current_loop_slot = loop;
    r.pending_raw_slot = pending;
  };
}

// The edge reference is slot 5, which world() fills with a vertex; the cases still expect success
// and the number 5, so the kind of the entry is not checked here. Only the parent differs between
// cases. With loop 9 current and slot 20 pending, parent 12 is 3 too high, and the reader notes
// {20, 3} as reserved; a gap of 4097, or a gap with nothing pending, is an error.
Bytes edge_use(uint16_t parent) { return Bytes().cls("CEdgeUse").header().u16(5).u8(1).u16(parent); }

TEST(SkpLegacyBodies, Geometry) {
  // Slots are handed out in reading order from 100: class CEdge 100, the edge 101, class CVertex
  // 102, the first vertex 103. 0x8066 is the class tag 0x8000 with slot 0x66 = 102, so it starts a
  // second vertex, 104, without repeating the class name. Each case adds its own curve reference
  // after this.
  const Bytes edge = Bytes().cls("CEdge").header().drawbase(0, 3).cls("CVertex").header().f64({0, 0, 0}).u16(0x8066).header().f64({1, 0, 0});
  // Repeats one reference to loop 7 instead of writing n loops, which keeps 10000 of them at 20000
  // bytes. The last four bytes are the final loop reference and the back material 9; the null loop
  // case overwrites the first two of these, so a field added at the end would shift its target.
  auto loops = [](uint32_t n) {
    Bytes b = Bytes().cls("CFace").header().drawbase(3, 4).f64({0, 0, 1, 0}).u32(n);
    for (uint32_t i = 0; i < n; ++i) b.u16(7);
    return b.u16(9);
  };
  // The 24 doubles count up from 0, so a matrix read from the wrong offset shows in its values:
  // the front one must be 0 to 8 and the back one 12 to 20, with three doubles passed over after
  // each. A pin takes four doubles, so 64 pins are 2048 bytes.
  auto pins = [](uint32_t front) {
    Bytes b = Bytes().cls("CFaceTextureCoords").header().fill(4);
    for (int i = 0; i < 24; ++i) b.f64({double(i)});
    b.u32(front);
    for (uint32_t i = 0; i < 4 * front; ++i) b.f64({0.5});
    return b.u32(0).u32(0).u32(0);
  };
  // Offsets in the messages can be worked out from the builders. The short vertex fails at 0xf
  // because its class record takes 6 bytes plus 7 for the name and the header 2, making 15; the
  // +24 is the three doubles wanted there.
  run_cases({
      {"a vertex", Bytes().cls("CVertex").header().f64({1, 2, 3}), "",
       [](LegacyReader& r, auto&) { EXPECT_EQ(record_in<VertexRecord>(r, 101)->position, (skp::Point{1, 2, 3})); }},
      {"a vertex 23 bytes short of its point", Bytes().cls("CVertex").header().fill(23), "unexpected end of data @0xf (+24)"},
      {"an edge without curve", Bytes(edge).u16(0), "",
       [](LegacyReader& r, auto&) {
         const auto* e = record_in<EdgeRecord>(r, 101);
         EXPECT_EQ(std::pair(e->vertex1, e->vertex2), std::pair(uint64_t(103), uint64_t(104)));
         EXPECT_EQ(e->base.layer, 3);
       }},
      {"an edge on a curve", Bytes(edge).cls("CCurve").header().fill(5), ""},
      {"an edge on an arc", Bytes(edge).cls("CArcCurve").header().fill(5).fill(14 * 8), ""},
      {"an edge whose curve is a premodel object", Bytes(edge).u16(3), "edge curve pointer resolved to premodel"},
      {"an edge without first vertex", Bytes().cls("CEdge").header().drawbase().u16(0), "edge vertex 1 is null"},
      {"an edge without second vertex", Bytes().cls("CEdge").header().drawbase().u16(5).u16(0), "edge vertex 2 is null", nullptr,
       8, world},
      {"an edge use of the current loop", edge_use(9), "",
       [](LegacyReader& r, auto&) {
         EXPECT_EQ(record_in<EdgeUseRecord>(r, 101)->use.edge, 5u);
         // A parent equal to the current loop leaves no gap, so no numbers are reserved even
         // though slot 20 is pending.
         EXPECT_TRUE(r.reserved.empty());
       },
       8, in_loop(9, 20)},
      {"three numbers above it after a text", edge_use(12), "",
       [](LegacyReader& r, auto&) { EXPECT_EQ(r.reserved, (std::vector<std::pair<uint64_t, uint64_t>>{{20, 3}})); }, 8,
       in_loop(9, 20)},
      {"4097 above it", edge_use(9 + 4097), "edge-use parent slot Some(4106) != current loop Some(9)", nullptr, 8,
       in_loop(9, 20)},
      {"a gap without a text before", edge_use(12), "edge-use parent slot Some(12) != current loop Some(9)", nullptr, 8,
       in_loop(9, std::nullopt)},
      {"no parent outside a loop", edge_use(0), "", nullptr, 8, world},
      {"a parent outside a loop", edge_use(3), "edge-use parent slot Some(3) != current loop None", nullptr, 8, world},
      {"a parent that is a new object", edge_use(0x8001), "edge-use parent is a new object", nullptr, 8, world},
      {"an edge use without edge", Bytes().cls("CEdgeUse").header().u16(0), "edge-use edge is null"},
      {"an empty loop", Bytes().cls("CLoop").header().fill(2).u16(0), "",
       [](LegacyReader& r, auto&) {
         EXPECT_TRUE(record_in<LoopRecord>(r, 101)->uses.empty());
         // 11 bytes of class record, 2 of header, 2 skipped, and the null reference that ends the
         // list.
         EXPECT_EQ(r.position, 11u + 2 + 2 + 2);
         // The current loop must be cleared when its body ends, or an edge use read later would be
         // compared with a loop that is already finished.
         EXPECT_FALSE(r.current_loop_slot);
       }},
      {"a loop naming a vertex among its uses", Bytes().cls("CLoop").header().fill(2).u16(5).u16(6).u16(0), "",
       [](LegacyReader& r, auto&) { EXPECT_EQ(record_in<LoopRecord>(r, 101)->uses.size(), 1u); }, 8, world},
      {"a face of 10000 loops", loops(10000), "",
       [](LegacyReader& r, auto&) {
         // The loops may all be the same slot: repeats are kept, not merged. The next case has one
         // loop more and is refused by its count.
         const auto* f = record_in<FaceRecord>(r, 101);
         EXPECT_EQ(f->loops.size(), 10000u);
         EXPECT_EQ(f->back_material, 9);
         EXPECT_EQ(f->base.material, 3);
       },
       8, world},
      {"a face of 10001", loops(10001), "implausible loop count 10001", nullptr, 8, world},
      {"a null loop", loops(1).s.replace(loops(1).s.size() - 4, 2, std::string(2, '\0')), "null face loop", nullptr, 8, world},
      {"64 pins", pins(64), "",
       [](LegacyReader& r, auto&) {
         const auto& c = *record_in<TextureCoordsRecord>(r, 101)->coords;
         EXPECT_EQ(c.front_pins.size(), 64u);
         EXPECT_EQ(c.front_matrix, (std::array<double, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
         EXPECT_EQ(c.back_matrix, (std::array<double, 9>{12, 13, 14, 15, 16, 17, 18, 19, 20}));
       }},
      {"65 pins", pins(65), "implausible pin count"},
  });
}

// The colour bytes are 10, 20, 30, 255. raw() takes a literal up to its first zero byte, so a
// colour with a zero component can't be written this way.
Bytes colour_tail(double transparency, uint8_t use) {
  return Bytes().raw("\x0a\x14\x1e\xff").str("").fill(8).f64({transparency}).u8(use);
}

// One byte follows the material type up to major 16 and two from 17 on, besides the flag byte that
// header() adds from 17. The cases pass the image, or a reference standing in its place, as the
// first string and the size block as the second, so either can be spoiled alone.
Bytes textured(uint32_t major, const std::string& before_dib, const std::string& after_dib) {
  return Bytes().cls("CMaterial").header(major).str("Brick").u16(1).fill(major <= 16 ? 1 : 2).raw(before_dib).raw(after_dib);
}

// Unlike most records here an image has no entity header: four bytes and the length come straight
// after the class record.
const std::string kDib = Bytes().cls("CDib").fill(4).u32(4).raw("\x89PNG");
// Two doubles put the marker of the file name 16 bytes after the start of the block. The cases
// push it to 20, which is still read, and to 18, which is reported as misaligned. Filler is the
// letter x, so it can't be taken for a marker.
const std::string kSizeBlock = Bytes().f64({2, 4}).str("b.png").raw("\x01\x02\x03\xff").fill(5).str("").fill(8).f64({0.5}).u8(1);

TEST(SkpLegacyBodies, MaterialsLayersAndImages) {
  // The type 0x0100 tells the two kinds apart: a material takes it as textured and so fails on its
  // null image, while a layer takes it as a plain colour and succeeds. A layer's second string may
  // start up to 8 bytes late, and 9 is refused.
  run_cases({
      {"a colour", Bytes().cls("CMaterial").header().str("Red").u16(0).raw(colour_tail(0.25, 1)), "",
       [](LegacyReader& r, auto&) {
         const auto* m = record_in<MaterialRecord>(r, 101);
         EXPECT_EQ(m->color, (skp::Colour{10, 20, 30, 255}));
         EXPECT_EQ(m->transparency, 0.25);
         EXPECT_TRUE(m->use_transparency);
         EXPECT_FALSE(m->has_texture);
         EXPECT_TRUE(m->texture_file.empty());
         EXPECT_EQ(m->name, "Red");
       }},
      {"a texture, major 16", textured(16, kDib, kSizeBlock), "",
       [](LegacyReader& r, auto&) {
         const auto* m = record_in<MaterialRecord>(r, 101);
         EXPECT_TRUE(m->has_texture);
         // The material keeps the slot of its image, not the bytes, so the image is looked up in
         // the reader.
         EXPECT_EQ(record_in<DibRecord>(r, m->texture)->bytes, "\x89PNG");
         EXPECT_EQ(m->texture_scale, std::pair(2.0, 4.0));
         EXPECT_EQ(m->texture_file, "b.png");
         EXPECT_EQ(m->color, (skp::Colour{1, 2, 3, 255}));
       }},
      {"a texture, major 17", textured(17, kDib, kSizeBlock), "", nullptr, 17},
      {"a size block 20 bytes on", textured(8, kDib, Bytes().u32(9).raw(kSizeBlock)), ""},
      {"18 bytes on", textured(8, kDib, Bytes().fill(2).raw(kSizeBlock)), "texture size block misaligned"},
      {"no marker within 28 bytes", textured(8, kDib, Bytes().fill(40)), "texture size block: no string marker"},
      {"no image", textured(8, Bytes().u16(0), kSizeBlock), "texture dib is null"},
      {"a vertex for an image", textured(8, Bytes().u16(5), kSizeBlock), "texture object is not a dib", nullptr, 8, world},
      {"a material type 0x0100 is a texture", Bytes().cls("CMaterial").header().str("M").u16(0x0100).fill(1).u16(0),
       "texture dib is null"},
      {"a layer type 0x0100 is a colour", Bytes().cls("CLayer").header().str("L").str("").u16(0x0100).fill(4).str("").fill(21),
       "", [](LegacyReader& r, auto&) { EXPECT_EQ(record_in<LayerRecord>(r, 101)->name, "L"); }},
      {"a layer type 1 carries a texture", Bytes().cls("CLayer").header().str("L").str("").u16(1).fill(1).raw(kDib).raw(kSizeBlock).fill(4),
       ""},
      {"8 bytes before a layer's second string", Bytes().cls("CLayer").header().str("L").fill(8).str("").u16(0).fill(4).str("").fill(21),
       ""},
      {"9 bytes", Bytes().cls("CLayer").header().str("L").fill(9).str("").u16(0).fill(4).str("").fill(21),
       "expected a string record"},
      {"an empty image", Bytes().cls("CDib").fill(4).u32(0), "",
       [](LegacyReader& r, auto&) { EXPECT_TRUE(record_in<DibRecord>(r, 101)->bytes.empty()); }},
      {"an image longer than the file", Bytes().cls("CDib").fill(4).u32(4000000000u), "implausible dib length 4000000000"},
  });
}

// A definition: `layers` layer references, the entity count part, then
// `gap` bytes before the name (16 expected) and `lead` bytes before the thumbnail.
Bytes definition(uint32_t major, uint32_t layers, const std::string& count_and_list, size_t gap = 16, size_t lead = 0) {
  // The part skipped before the layer count is two bytes longer above major 16, on top of the
  // longer header.
  Bytes b = Bytes().cls("CComponentDefinition").header(major).fill(major > 16 ? 22 : 20).u32(layers);
  for (uint32_t i = 0; i < layers; ++i) b.u16(3);
  // Changing `gap` or `lead` alone shows how far the reader looks for the next part: a name 18
  // bytes on is found and one 21 bytes on is not; a thumbnail is found after 95 bytes and not
  // after 96.
  b.u16(0).raw(count_and_list).u32(0).u16(0).fill(gap).str("Chair").str("").str("").u32(0).fill(lead);
  return b.cls("CThumbnail").header(major).u16(0).u16(0);
}

// Builds a check for the definition at slot 101, the object right after its class record at 100.
// The assertion leaves the lambda on a missing record, so the lines below it never use a null
// pointer.
std::function<void(LegacyReader&, const std::optional<ObjRef>&)> entities(std::vector<uint64_t> expected, std::string name = "Chair") {
  return [=](LegacyReader& r, auto&) {
    const auto* d = record_in<DefinitionRecord>(r, 101);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->entities, expected);
    EXPECT_EQ(d->name, name);
  };
}

// `trailing` has to fit the schema: a group of schema 0 and an instance of schema 4 end at the
// name, while a group of schema 1 and an instance of schema 5 have 16 bytes more. The 13 doubles
// are all different, so a swapped element shows.
Bytes instance(const char* cls, uint16_t schema, uint16_t definition, size_t trailing) {
  return Bytes().cls(cls, schema).header().drawbase(2, 3).u16(definition).f64({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}).str("N").fill(trailing);
}

// Checks that the record ends exactly at the last byte, which is what catches a wrong trailing
// length. Pass a transform only where the object is an instance or an image, since the comparison
// takes it from one of those two.
auto read_whole(std::vector<double> transform = {}) {
  return [=](LegacyReader& r, const std::optional<ObjRef>& got) {
    EXPECT_EQ(r.position, r.data.size());
    if (transform.empty()) return;
    const auto* i = record_in<InstanceRecord>(r, got->slot);
    const auto* m = record_in<ImageRecord>(r, got->slot);
    // The first nine values come out transposed: 1, 2, 3 in the file land at places 0, 3 and 6,
    // giving 1, 4, 7, 2, 5, 8, 3, 6, 9. The rest keep their order. An image stores only twelve,
    // and the thirteenth is expected to be 1.
    const skp::Transform& t = i ? i->transform : m->transform;
    EXPECT_EQ(std::vector<double>(t.begin(), t.end()), transform);
  };
}

TEST(SkpLegacyBodies, ComponentsAndImages) {
  // A zero, the count 2 and the references 3 and 4. Majors 8 and 19 read it as it stands; the
  // major 20 case puts an empty string record before it.
  const std::string two = Bytes().u32(0).u32(2).u16(3).u16(4);
  run_cases({
      {"10000 layers", definition(8, 10000, two), "", entities({3, 4})},
      {"10001 layers", definition(8, 10001, two), "implausible def layer count"},
      {"major 20 finds its count after an empty string", definition(20, 1, Bytes().str("").u32(0).u32(2).u16(3).u16(4)), "",
       entities({3, 4}), 20},
      {"major 19 reads it", definition(19, 1, two), "", entities({3, 4}), 19},
      {"a count of 0 without a list to find", definition(8, 1, Bytes().u32(0).u32(0)), "", entities({})},
      {"a name 18 bytes on", definition(8, 1, two, 18), "", entities({3, 4})},
      {"a name 21 bytes on", definition(8, 1, two, 21), "expected a string record"},
      {"a thumbnail 95 bytes on", definition(8, 1, two, 16, 95), "", entities({3, 4})},
      {"96 bytes on", definition(8, 1, two, 16, 96), "definition tail: thumbnail not found"},
      {"an instance of a premodel definition", instance("CComponentInstance", 5, 3, 16), "instance definition ref is premodel"},
      {"an instance without definition", instance("CComponentInstance", 5, 0, 16), "instance definition ref is null"},
      {"a group of schema 0", instance("CGroup", 0, 8, 0), "",
       read_whole({1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12, 13}), 8, world},
      {"a group of schema 1", instance("CGroup", 1, 8, 16), "", read_whole(), 8, world},
      {"an instance of schema 4", instance("CComponentInstance", 4, 8, 0), "", read_whole(), 8, world},
      {"an instance of schema 5", instance("CComponentInstance", 5, 8, 16), "", read_whole(), 8, world},
      {"an instance of an unknown schema",
       Bytes().u16(0x8002).header().drawbase().u16(8).f64({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}).str("N").fill(16), "",
       read_whole(), 8, world, "CComponentInstance"},
      {"an image", Bytes().cls("CImage").header().drawbase().u16(8).f64({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).fill(8).str("p").fill(16),
       "", read_whole({1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12, 1}), 8, world},
      {"an image without definition", Bytes().cls("CImage").header().drawbase().u16(0), "image definition is null"},
  });
}

// `lead` is the distance to the fields that announce the string; 20 bytes are searched through and
// 600 are too many. Everything before it takes 25 bytes (11 class record, 2 header, 10 drawbase, 2
// reference), which is the 25 cut off in the case with an earlier string. That number must follow
// any change here.
Bytes text(size_t lead) {
  return Bytes().cls("CText").header().drawbase().u16(0).fill(lead).u32(1).fill(2).u32(3).u8(1).str("hi").fill(5);
}

Bytes section(const std::string& plane) { return Bytes().cls("CSectionPlane").header().drawbase().raw(plane); }

TEST(SkpLegacyBodies, AnnotationsAreReadOver) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Only the body, so it can follow both a full class record and the short tag 0x8064, which
  // points to the class at slot 100.
  const std::string line17 = Bytes().header(17).drawbase().f64({0, 0, 0, 1, 0, 0, 0, 1}).fill(7).s;
  // A section plane is told apart by its first double: 0.5 can belong to the plane, whereas 2.0 or
  // NaN means that a reference comes first. Those two cases hold 8 + 26 = 34 bytes, a 2-byte
  // reference and four doubles.
  run_cases({
      {"a text", Bytes(text(20)).u16(0x7FFF).u32(3), "",
       [](LegacyReader& r, auto&) {
         // The text leaves the next free slot number pending, which is the state in_loop() sets up
         // by hand for the edge uses.
         EXPECT_EQ(r.pending_raw_slot, r.next_slot);
         EXPECT_EQ(r.position, r.data.size());  // a long back reference after it is passed over
       }},
      {"a text whose string is too far", text(600), "text delimiter not found"},
      {"a text with a marker of other fields first", Bytes().cls("CText").header().drawbase().u16(0).str("x").raw(text(0).s.substr(25)),
       ""},
      {"a dimension",
       Bytes().cls("CDimensionLinear").header().drawbase().str("1m").u16(0).fill(37).u16(3).fill(42).u16(0).fill(82), "",
       [](LegacyReader& r, auto&) { EXPECT_EQ(r.pending_raw_slot, r.next_slot); }},
      {"a font", Bytes().cls("CSkFont").header().str("Arial").fill(15), "", read_whole()},
      {"a thumbnail", Bytes().cls("CThumbnail").header().u16(0).cls("CDib").fill(4).u32(1).raw("z"), "", read_whole()},
      {"a relationship", Bytes().cls("CRelationship").header().u16(5).u16(0x7FFF).u32(9), "", read_whole()},
      {"a relationship naming a new object", Bytes().cls("CRelationship").header().u16(0xFFFF), "entity ref is a new object"},
      {"a construction point", Bytes().cls("CConstructionPoint").header().drawbase().fill(49), "", read_whole()},
      {"construction lines of major 17", Bytes().cls("CConstructionLine").raw(line17).u16(0x8064).raw(line17), "",
       [](LegacyReader& r, auto&) {
         // The length of the tail is worked out on the first line and kept in the reader; the
         // second line is then read to the exact end.
         EXPECT_EQ(r.construction_line_tail, 7u);
         EXPECT_TRUE(r.read_object_ref());
         EXPECT_EQ(r.position, r.data.size());
       },
       17},
      {"a plane led by 0.5", section(Bytes().f64({0.5, 0, 1, 0})), "", read_whole()},
      {"a plane led by 2.0 has a reference first", section(Bytes().f64({2.0}).fill(26)), "", read_whole()},
      {"or by NaN", section(Bytes().f64({nan}).fill(26)), "", read_whole()},
      {"a named plane", section(Bytes().f64({0.5, 0, 1, 0}).str("S").str("1")), "", read_whole()},
      {"a plane cut short", section(Bytes().fill(7)), "section plane truncated"},
      {"a camera", Bytes().cls("CCamera").fill(137).u16(1).str("c").fill(33), "", read_whole()},
  });
}

}  // namespace
}  // namespace bm::test
