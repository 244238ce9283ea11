// The parse of whole older SketchUp files built byte by byte (header,
// anchors, slot-base probes, sections) and the assembly of a pass's
// records into the model record.
#include "models/legacy_bytes.h"
#include "skp/skp_mesh.h"
#include "skp/skp_model_reader.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

using namespace skp::legacy;

// The prefix the other builders put in front of their sections. The raw bytes end in 0x0E, the
// length 14 of "SketchUp Model", whose letters follow as two-byte units. A test passes a different
// version string to change what the parser reports without touching the layout after it.
std::string head(const std::string& version = "{8.0.11751}") {
  Bytes b;
  b.raw("\xFF\xFE\xFF\x0E");
  for (char c : std::string("SketchUp Model")) b.u16(uint8_t(c));
  return b.str(version).fill(8).cls("CVersionMap").fill(120);
}

// One layer without its class tag, so the same body can follow a class record or a class
// reference. The major reaches only the entity header, so a layer file has to pass the major named
// in its version string for header and parser to agree.
Bytes layer_body(const std::string& name, uint32_t major = 8) {
  return Bytes().header(major).str(name).str("").u16(0).fill(4).str("").fill(21);
}

// A material body of plain colour with no tag in front. The colour bytes are 10, 20, 30 and 255,
// and only the name varies, which is how the tests tell which slot a material landed in.
Bytes colour_material(const std::string& name) {
  return Bytes().header().str(name).u16(0).raw("\x0a\x14\x1e\xff").str("").fill(8).f64({0}).u8(0);
}

// Edges written inline, numbered from `first`: class record, edge, class
// record and two vertices the first time, class references afterwards.
Bytes edges(int count, uint64_t first) {
  // Slot arithmetic for first = 52: the CEdge class takes 52, the edge 53, the CVertex class 54
  // and its vertices 55 and 56. Later edges take three slots each, since a class reference uses
  // none: 57 with vertices 58 and 59, then 60 with 61 and 62. The vertex class is therefore
  // reached as first + 2, and `first` must equal the next free slot or the references point at the
  // wrong class.
  Bytes b;
  for (int i = 0; i < count; ++i) {
    if (i == 0) {
      b.cls("CEdge").header().drawbase().cls("CVertex").header().f64({0, 0, 0}).u16(uint16_t(0x8000 | (first + 2)));
    } else {
      b.u16(uint16_t(0x8000 | first)).header().drawbase().u16(uint16_t(0x8000 | (first + 2))).header().f64({0, 0, 0});
      b.u16(uint16_t(0x8000 | (first + 2)));
    }
    b.header().f64({1, 0, double(i)}).u16(0);
  }
  return b;
}

// A file anchored on its layer list (no materials), the layer numbered 51.
std::string layer_file(uint32_t major, const std::string& after_anchor, const std::string& version = "") {
  // The back reference 51 after the layer is the anchor: it names the layer just written, which
  // puts the CLayer class at 50 and the next free slot at 52. `after_anchor` starts with the
  // definition count and then the root's element count, so callers write two u32 zeros for an
  // empty model. Elements they add must number their slots from 52.
  const std::string v = version.empty() ? "{" + std::to_string(major) + ".0.11751}" : version;
  return Bytes().raw(head(v)).fill(major >= 17 ? 5 : 4).u32(1).cls("CLayer").raw(layer_body("Layer0", major)).u16(51).raw(after_anchor);
}

TEST(SkpLegacyParse, HeaderAnchorsAndBases) {
  auto model = parse(layer_file(8, Bytes().u32(0).u32(0)));
  ASSERT_TRUE(model) << model.error.message;
  EXPECT_EQ(model->version, "8.0.11751");
  ASSERT_EQ(model->layers.size(), 1u);
  EXPECT_EQ(model->layers[0].id, 51u);
  EXPECT_EQ(model->layers[0].name, "Layer0");
  EXPECT_FALSE(model->layers[0].hidden);
  EXPECT_FALSE(model->style);
  EXPECT_TRUE(model->scenes.empty());
  EXPECT_FALSE(model->camera);

  // Major 17: an extra byte before the layer count, the anchor 9 bytes before the class record.
  auto v17 = parse(layer_file(17, Bytes().u32(0).u32(0)));
  ASSERT_TRUE(v17) << v17.error.message;
  EXPECT_EQ(v17->layers.at(0).id, 51u);

  // Without the closing brace the version cannot be cut out, yet the sections behind it still
  // parse, so a damaged version string costs only the reported version.
  auto unclosed = parse(layer_file(8, Bytes().u32(0).u32(0), "{8.0.11751"));
  ASSERT_TRUE(unclosed) << unclosed.error.message;
  EXPECT_EQ(unclosed->version, "unknown");

  // Three materials: the class reference after the first gives the base.
  const std::string three = Bytes()
                                .raw(head()).u32(3)
                                .cls("CMaterial").raw(colour_material("A")).u16(0x8005).raw(colour_material("B"))
                                .u16(0x8005).raw(colour_material("C")).fill(4).u32(1).cls("CLayer").raw(layer_body("L"))
                                .u16(10).u32(0).u32(0);
  // Slots traced from the reference 0x8005: the CMaterial class is 5, A is 6, B is 7 and C is 8.
  // The CLayer class then takes 9 and the layer 10, which the written anchor 10 agrees with.
  auto materials = parse(three);
  ASSERT_TRUE(materials) << materials.error.message;
  EXPECT_EQ(materials->materials.size(), 3u);
  EXPECT_EQ(materials->materials.at(7).name, "B");
  EXPECT_EQ(materials->layers.at(0).id, 10u);

  struct Case {
    std::string bytes;
    std::string error;
  };
  // Each entry stops the parse at a later stage than the header check. The pair 100001 and 100000
  // sits on both sides of the material limit: the first is refused as a count, the second is
  // accepted and runs out of data. With two materials declared, the plain 5 after the first is a
  // back reference, so it gives no class slot to derive the base from. The last four follow the
  // layer route, where the count, a null anchor and an anchor that resolves to a CLayer are
  // refused separately.
  const std::vector<Case> failures = {
      {Bytes().raw("\xFF\xFE\xFF\x0E").fill(200), "no version string in header"},
      {Bytes().raw(head()).fill(10), "no CMaterial or CLayer class record found"},
      {Bytes().raw(head()).u32(100001).cls("CMaterial"), "implausible material count"},
      {Bytes().raw(head()).u32(100000).cls("CMaterial"), "unexpected end of data"},
      {Bytes().raw(head()).u32(2).cls("CMaterial").raw(colour_material("A")).u16(5), "cannot bootstrap the slot base"},
      {layer_file(8, Bytes().u32(2000000).fill(20)), "implausible definition count"},
      {Bytes().raw(head()).fill(4).u32(0).cls("CLayer"), "implausible layer count in base probe"},
      {Bytes().raw(head()).fill(4).u32(1).cls("CLayer").raw(layer_body("L")).u16(0), "base probe: null anchor"},
      {Bytes().raw(head()).fill(4).u32(1).cls("CLayer").raw(layer_body("L")).u16(0x7FFF).u32(0x100001),
       "base probe: anchor resolved to CLayer"},
  };
  // Messages are compared by prefix because the parser may append the offset and the bytes around
  // it.
  for (const auto& c : failures) {
    auto got = parse(c.bytes);
    ASSERT_FALSE(got) << c.error;
    EXPECT_TRUE(starts_with(got.error.message, c.error)) << got.error.message;
  }
  // The public entry point puts "legacy parse: " before the same message, the form the mesh
  // builder's errors take below.
  EXPECT_EQ(skp::parse_legacy_skp(failures[0].bytes).error.text(), "legacy parse: no version string in header");
}

TEST(SkpLegacyParse, SectionsOfARealPass) {
  // Zero tags between layers are passed over; a back reference ends the list early.
  const std::string layers = Bytes()
                                 .raw(head()).u32(2)
                                 .cls("CMaterial").raw(colour_material("A")).u16(0x8005).raw(colour_material("B"))
                                 .fill(4).u32(3).cls("CLayer").raw(layer_body("A")).u16(0).u16(0x8008).raw(layer_body("B"))
                                 .u16(9).u32(0).u32(0);
  // The materials occupy 6 and 7, the CLayer class 8 and the layers 9 and 10. The final 9 refers
  // back to the first layer, so two layers are returned although the count says three, and the 9
  // still serves as the anchor.
  auto early = parse(layers);
  ASSERT_TRUE(early) << early.error.message;
  EXPECT_EQ(early->layers.size(), 2u);

  // A root list whose fourth element fails keeps the first three.
  auto root = parse(layer_file(8, Bytes().u32(0).u32(4).raw(edges(3, 52)).u16(0x8003)));
  // The fourth tag 0x8003 refers to a class slot nobody registered. The three edges before it
  // survive, each with its own two vertices, which makes six.
  ASSERT_TRUE(root) << root.error.message;
  EXPECT_EQ(root->root.edges.size(), 3u);
  EXPECT_EQ(root->root.vertices.size(), 6u);
}

// Slot tables for the assembly, built record by record.
struct Table {
  // Every entry gets the same name index 0, so the assembly can tell a material from a layer only
  // by the type of record in the slot. The lists of the pass hold slot numbers into this table,
  // and nothing checks here that a listed slot exists.
  PassResult pass;
  uint32_t name = 0;
  template <class R>
  Table& at(uint64_t slot, R record) {
    pass.slots[slot] = SlotEntry{false, name, LegacyRecord(std::move(record))};
    return *this;
  }
};

// The stored alpha is 4, a value none of the expected results contain, so a test notices if it is
// passed through instead of being replaced. `dib` is the slot of the image record and matters only
// when `texture` is set.
MaterialRecord material(const std::string& name, bool use, double t, bool texture = false, uint64_t dib = 0) {
  MaterialRecord m;
  m.name = name;
  m.color = {1, 2, 3, 4};
  m.use_transparency = use;
  m.transparency = t;
  m.has_texture = texture;
  m.texture = dib;
  m.texture_scale = {2, 3};
  return m;
}

// Vertex order counts, as it decides which way a loop can be chained. The flags default to zero so
// that one edge with set flags stands out.
EdgeRecord edge(uint64_t a, uint64_t b, std::array<uint8_t, 3> flags = {}) {
  EdgeRecord e;
  e.vertex1 = a;
  e.vertex2 = b;
  e.base.flags = flags;
  return e;
}

// Each face takes its material from slot 10, so a table with faces needs a material there.
// `attributes` is the slot of an attribute container, and leaving it out gives a face without
// texture mappings.
FaceRecord face(std::vector<std::vector<EdgeUse>> loops, std::optional<uint64_t> attributes = std::nullopt) {
  FaceRecord f;
  f.loops = std::move(loops);
  f.attributes = attributes;
  f.base.material = 10;
  return f;
}

TEST(SkpLegacyAssembly, RecordsBecomeTheModel) {
  Table t;
  t.at(10, material("Half", true, 0.5)).at(11, material("Over", true, 1.5)).at(12, material("Opaque", false, 0.5));
  t.at(13, material("Png", false, 0, true, 20)).at(14, material("Jpeg", false, 0, true, 21));
  t.at(15, material("Lost", false, 0, true, 99)).at(20, DibRecord{"\x89PNGdata"}).at(21, DibRecord{"\xFF\xD8\xFF"});
  t.at(30, LayerRecord{"L"}).at(31, VertexRecord{});
  // Vertices 50 to 53 differ in x, so no two of them coincide.
  for (uint64_t v = 50; v < 54; ++v) t.at(v, VertexRecord{{double(v), 0, 0}});
  t.at(40, edge(50, 30)).at(41, edge(50, 51, {1, 1, 1})).at(42, edge(51, 52)).at(43, edge(52, 50)).at(44, edge(53, 53));
  auto coords = std::make_shared<TextureCoords>();
  t.at(60, AttributeContainerRecord{coords});
  // Chains only backwards; chains neither way; two faces sharing edges.
  t.at(70, face({{{41, 0}, {43, 0}, {42, 0}}}, 60)).at(71, face({{{41, 0}, {44, 0}}})).at(72, face({{{42, 0}, {43, 0}, {41, 0}}}));
  // The lists contain slots of the wrong kind on purpose: layer 30 among the materials, vertex 31
  // among the layers, and 99, which has no entry, in the root. They are left out of the model
  // without failing the rest.
  t.pass.materials = {10, 11, 12, 13, 14, 15, 30};
  t.pass.layers = {30, 31};
  t.pass.root = {40, 41, 70, 71, 72, 99};
  // The pass is moved into the assembly, so `t` must not be read after this call.
  const skp::SkpModel m = assemble_model("", "8.0", std::move(t.pass));

  EXPECT_EQ(m.materials.size(), 6u);
  // Alpha is derived from transparency: (1 - 0.5) * 255 = 127.5 rounds to 128. A transparency of
  // 1.5 is held to the range and gives 0, and a material that does not use transparency becomes
  // 255 whatever its value.
  EXPECT_EQ(m.materials.at(10).color->at(3), 128);
  EXPECT_EQ(m.materials.at(11).color->at(3), 0);
  EXPECT_EQ(m.materials.at(12).color, (skp::Colour{1, 2, 3, 255}));
  EXPECT_FALSE(m.materials.at(12).texture_name);
  // The extension follows the first bytes of the image: the PNG signature gives .png and the
  // others .jpg. Material 15 points at slot 99, so it keeps a name and scale but has no bytes.
  EXPECT_EQ(m.materials.at(13).texture_name, "Png.png");
  EXPECT_EQ(m.materials.at(13).texture, "\x89PNGdata");
  EXPECT_EQ(m.materials.at(14).texture_name, "Jpeg.jpg");
  EXPECT_EQ(m.materials.at(15).texture_name, "Lost.jpg");
  EXPECT_FALSE(m.materials.at(15).texture);
  EXPECT_EQ(m.materials.at(15).texture_scale, std::pair(2.0, 3.0));
  ASSERT_EQ(m.layers.size(), 1u);
  EXPECT_FALSE(m.layers[0].hidden);

  // Edge 40 fails on its second vertex but keeps the first; edges are stored once,
  // also those of a loop that is dropped.
  EXPECT_EQ(m.root.vertices.size(), 4u);
  EXPECT_EQ(m.root.edges.size(), 4u);
  // Edge 41 is stored first, from the root list, and is the one with set flags, hence 31 before
  // the three 6s. Faces 70 and 71 then bring in 43, 42 and 44.
  EXPECT_EQ(m.root.edge_flags, (std::vector<uint8_t>{31, 6, 6, 6}));
  // Face 70 closes when walked backwards: 41 starts at 50 where 43 ends, 43 starts at 52 where 42
  // ends, and 42 starts at 51 where 41 ends. Face 71 is dropped because edge 44 runs from 53 to 53
  // and meets 41 at neither end.
  ASSERT_EQ(m.root.faces.size(), 2u);
  EXPECT_EQ(m.root.faces[0].loops[0].size(), 3u);
  ASSERT_TRUE(m.root.faces[0].front_mapping && m.root.faces[0].back_mapping);
  EXPECT_TRUE(m.root.faces[0].front_mapping->pins.empty());
  EXPECT_EQ(m.root.faces[0].front_mapping->kind, 0u);
  EXPECT_FALSE(m.root.faces[1].front_mapping);
  EXPECT_EQ(m.root.faces[0].material, 10u);
  EXPECT_EQ(m.version, "8.0");
}

TEST(SkpLegacyAssembly, DisplaySettingsBehindTheCamera) {
  EXPECT_FALSE(scan_style(Bytes().fill(300).s));
  const Bytes camera = Bytes().fill(5).cls("CCamera").fill(137).u16(1).str("c").fill(46);
  const Bytes colours = Bytes().raw("\x01\x02\x03\xff\x04\x05\x06\xff\x07\x08\x09\xff\x0a\x0b\x0c\xff");
  // With the four colours present but no further settings recognised behind them, the colours are
  // used and the remaining fields keep their defaults, here a ground transparency of 50 and a
  // fixed sky colour.
  auto defaults = scan_style(Bytes(camera).raw(colours).fill(200).s);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->background, (skp::Colour{1, 2, 3, 255}));
  EXPECT_EQ(defaults->edge, (skp::Colour{4, 5, 6, 255}));
  EXPECT_EQ(defaults->ground_transparency, 50);
  EXPECT_EQ(defaults->sky, (skp::Colour{0xBD, 0xD1, 0xD0, 0xFF}));
  const Bytes pattern = Bytes()
                            .raw("\x11\x12\x13\xff\x14\x15\x16\xff").f64({0.25, 0.5}).fill(36)
                            .raw("\x21\x22\x23\xff").fill(4).raw("\x31\x32\x33\xff").u8(1).u8(1).u8(0).u32(70).fill(10);
  // The settings begin three bytes after the colours. Within them the sky colour is at offset 60
  // (two colours, two doubles, 36 bytes), the ground colour at 68 and the draw flags from 72,
  // followed by the transparency as a u32 at 75.
  auto full = scan_style(Bytes(camera).raw(colours).fill(3).raw(pattern).s);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->face_color, (skp::Colour{0x11, 0x12, 0x13, 0xff}));
  EXPECT_EQ(full->sky, (skp::Colour{0x21, 0x22, 0x23, 0xff}));
  EXPECT_EQ(full->ground, (skp::Colour{0x31, 0x32, 0x33, 0xff}));
  EXPECT_TRUE(full->draw_sky && full->draw_ground);
  EXPECT_EQ(full->ground_transparency, 70);
}

// Files that would take the reader's stack, memory or time: each answers
// (a mesh or a message) in a child whose address space is capped.
TEST(SkpLegacyHostile, AnswersInBoundedMemory) {
  // 0x8034 is a class reference to slot 52, the container class that comes first after the layer.
  // In the definition variant the definition's class and object take 52 and 53, so the container
  // class is 54 and the tag 0x8036. The root list keeps what it read before the failure and
  // answers with a mesh, while a failure inside a definition ends the parse.
  std::string nested = Bytes().u32(0).u32(1).cls("CAttributeContainer");
  for (int i = 0; i < 300000; ++i) nested += Bytes().u16(0x8034).s;  // each header opens the next container
  std::string nested_in_definition = Bytes().u32(1).cls("CComponentDefinition").header().fill(20).u32(0).u16(0)
                                         .u32(0).u32(1).cls("CAttributeContainer");
  for (int i = 0; i < 300000; ++i) nested_in_definition += Bytes().u16(0x8036).s;
  // One loop of 100000 uses, then a face naming it 10000 times.
  Bytes loop = Bytes().u32(0).u32(2).cls("CLoop").header().fill(2).cls("CEdgeUse").header()
                   .cls("CEdge").header().drawbase().cls("CVertex").header().f64({0, 0, 0}).u16(0x803A).header()
                   .f64({1, 0, 0}).u16(0).u8(0).u16(53);
  // Slot 55 is the edge use and 53 the loop. Copying the loop for each mention would make 10000 *
  // 100000, a thousand million uses, from a file of a few hundred kilobytes.
  for (int i = 0; i < 100000; ++i) loop.u16(55);
  loop.u16(0).cls("CFace").header().drawbase().f64({0, 0, 1, 0}).u32(10000);
  for (int i = 0; i < 10000; ++i) loop.u16(53);
  loop.u16(0);
  // A face of a long loop, named a million times in the root's list.
  Bytes repeated = Bytes().u32(0).u32(1000001).cls("CFace").header().drawbase().f64({0, 0, 1, 0}).u32(1).cls("CLoop")
                       .header().fill(2).cls("CEdgeUse").header().cls("CEdge").header().drawbase().cls("CVertex").header()
                       .f64({0, 0, 0}).u16(0x803C).header().f64({1, 0, 0}).u16(0).u8(0).u16(55);
  for (int i = 0; i < 100000; ++i) repeated.u16(57);
  repeated.u16(0).u16(0);
  for (int i = 0; i < 1000000; ++i) repeated.u16(53);
  // A texture of a megabyte named by a thousand materials.
  const std::string size_block = Bytes().f64({1, 1}).str("").fill(9).str("").fill(8).f64({0}).u8(0);
  Bytes textures = Bytes().raw(head()).u32(1000).cls("CMaterial").header().str("M").u16(1).fill(1).cls("CDib").fill(4)
                       .u32(1 << 20).fill(1 << 20).raw(size_block);
  // The first material's image lands in slot 8, and the other 999 refer to it. Copied per
  // material, it would come to about a thousand megabytes, past the 512 given to the child.
  for (int i = 1; i < 1000; ++i) textures.u16(0x8005).header().str("M").u16(1).fill(1).u16(8).raw(size_block);
  textures.fill(4).u32(1).cls("CLayer").raw(layer_body("L")).u16(0).u32(0).u32(0);
  std::string noise = head();
  // A fixed seed and unsigned wraparound give the same megabyte on every run, so a failure can be
  // repeated. The top byte of each step is taken.
  for (uint32_t x = 12345, i = 0; i < (1u << 20); ++i) noise += char((x = x * 1103515245u + 12345u) >> 24);
  struct Case {
    const char* what;
    std::string bytes;
    const char* answer_starts;  // empty: a mesh
  };
  const std::vector<Case> cases = {
      {"objects nested in the root", layer_file(8, nested), ""},
      {"objects nested in a definition", layer_file(8, nested_in_definition), "legacy parse: objects nested too deeply"},
      {"a face repeating a long loop", layer_file(8, loop), ""},
      {"a face repeated in a list", layer_file(8, repeated), ""},
      {"a texture named over and over", textures, "legacy parse: more texture bytes than the file can hold"},
      {"a root list of millions with nothing behind", layer_file(8, Bytes().u32(0).u32(5000000)), ""},
      {"noise behind a header", noise, "legacy parse: "},
  };
  for (const auto& c : cases) {
    // The child reports through its exit value, and the text goes to stderr cut to 200 characters.
    const CappedRun run = run_capped(
        [&] {
          auto mesh = skp::build_skp_mesh(c.bytes);
          const std::string text = mesh ? std::string() : mesh.error.text;
          const bool right = std::string(c.answer_starts).empty() ? mesh.ok() : starts_with(text, c.answer_starts);
          if (!right) std::fprintf(stderr, "%s answered: %.200s\n", c.what, text.c_str());
          return right ? 0 : 1;
        },
        512, std::chrono::seconds(60));
    EXPECT_TRUE(run.passed()) << c.what << ": " << run.describe();
  }
}

}  // namespace
}  // namespace bm::test
