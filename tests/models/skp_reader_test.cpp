// The container's header, the tag-length-value tree and the model record of
// the generated sample.
#include <cmath>

#include "models/skp_fixture.h"
#include "skp/skp_materials.h"
#include "skp/skp_model_reader.h"

namespace bm::test {
namespace {

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine.
std::string utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

// The count is in 16-bit units, not bytes, and fits one byte here. It must stay below 255, because
// 0xFF announces a 16-bit count instead.
std::string mfc(const std::u16string& text) { return std::string("\xFF\xFE\xFF", 3) + char(text.size()) + utf16(text); }

// Two bytes of tag and four of length, both low byte first, then the payload. The length leaves
// out the six header bytes: record(7, "abc") is 9 bytes long and declares 3.
std::string record(uint16_t tag, const std::string& payload) {
  std::string r;
  r += char(tag & 0xFF);
  r += char(tag >> 8);
  const auto n = uint32_t(payload.size());
  for (int i = 0; i < 4; ++i) r += char((n >> (8 * i)) & 0xFF);
  return r + payload;
}

TEST(SkpContainer, HeaderErrorsNameTheirPlace) {
  // The offsets in the errors follow from these strings: the name takes 4 + 14 * 2 = 32 bytes,
  // 0x20, and the version 4 + 7 * 2 = 18 more, which ends at 50, 0x32.
  const std::string name = mfc(u"SketchUp Model");
  const std::string version = mfc(u"{1.2.3}");
  const std::string after = std::to_string(name.size() + version.size());
  struct Case {
    std::string bytes;
    std::string error;
  };
  // Count 0x20 asks for 64 bytes where 5 follow; 0xFF needs two count bytes and has one; 0xDC00 is
  // the second half of a surrogate pair without its first. Strings with zero bytes carry their
  // length, or they would be cut short.
  const std::vector<Case> cases = {
      {"ab", "malformed header at offset 0x0: expected FF FE FF unicode string marker"},
      {mfc(u"Sketchup Model") + version, "not a SketchUp file: Sketchup Model"},
      {std::string("\xFF\xFE\xFF\x20", 4) + "short", "malformed header at offset 0x0: string extends past end of data"},
      {std::string("\xFF\xFE\xFF\xFF\x01", 5), "malformed header at offset 0x0: string extends past end of data"},
      {name + std::string("\xFF\xFE\xFF\x01\x00\xDC", 6), "malformed header at offset 0x20: invalid UTF-16"},
      {name + version + "VFF no archive", "malformed header at offset 0x32: no embedded ZIP found (PK\\x03\\x04)"},
      {name + version + std::string("PK\x03\x04", 4), "malformed header at offset 0x32: expected VFF magic after header strings"},
      {name + version + std::string("VFX PK\x03\x04", 8), "malformed header at offset 0x32: expected VFF magic after header strings"},
  };
  for (const auto& c : cases) {
    auto parsed = skp::parse_skp_container(c.bytes);
    ASSERT_FALSE(parsed.ok()) << c.error;
    EXPECT_EQ(parsed.error.text(), c.error);
  }
  // A 16-bit count: FF, then the count.
  std::string long_name = std::string("\xFF\xFE\xFF\xFF\x0E\x00", 6) + utf16(u"SketchUp Model");
  // Goes in as the place to read from and comes back as the place after the string.
  size_t at = 0;
  auto text = skp::read_mfc_string(long_name, at);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "SketchUp Model");
  // 3 bytes of marker, 1 of 0xFF, 2 of count and 28 of text make 34, the place where a following
  // string would start.
  EXPECT_EQ(at, long_name.size());
}

TEST(SkpContainer, TheSampleOpensAndItsEntriesRead) {
  auto container = skp::parse_skp_container(skp_fixture("sample.skp"));
  ASSERT_TRUE(container.ok()) << container.error.text();
  // The container keeps the braces around the version; the model read from it has them removed.
  EXPECT_EQ(container->version, "{23.1.340}");
  EXPECT_EQ(container->vff_block.substr(0, 3), "VFF");
  // The offset counts from the start of the whole file, not from the end of the header strings.
  EXPECT_EQ(container->bytes.compare(container->zip_offset, 4, "PK\x03\x04"), 0);
  auto names = skp::entry_names(*container);
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names->front(), "model.dat");
  auto brick = skp::read_entry(*container, "materials/Brick/brick.png");
  ASSERT_TRUE(brick.ok());
  EXPECT_EQ(*brick, skp_fixture("brick.png"));
  // Differs from the stored name only in the case of one letter.
  auto missing = skp::read_entry(*container, "materials/brick/brick.png");
  ASSERT_FALSE(missing.ok()) << "names are compared exactly";
  EXPECT_EQ(missing.error.text().rfind("zip error: ", 0), 0u);
}

TEST(SkpTlv, SequencesParseOrFailAsAWhole) {
  // No bytes at all is a valid sequence without records. That differs from a failure, where there
  // is no tree.
  EXPECT_TRUE(skp::parse_tlv_tree("").tree);
  EXPECT_TRUE(skp::parse_tlv_tree("").tree->top().empty());
  // A record's header alone takes six bytes, so one to five cannot hold one.
  for (size_t n = 1; n <= 5; ++n) EXPECT_FALSE(skp::parse_tlv_tree(std::string(n, '\0')).tree) << n;
  // Of the 9 bytes 8 are left: the length says 3, and 2 bytes of payload follow.
  EXPECT_FALSE(skp::parse_tlv_tree(record(7, "abc").substr(0, 8)).tree) << "a length past the end";

  // A complete record by itself: tag 1, length 0. As a payload it can be read either as bytes or
  // as a child, which the next checks tell apart.
  const std::string six("\x01\x00\x00\x00\x00\x00", 6);
  // The tree points into the bytes it was read from: they outlive it.
  const std::string parent_bytes = record(7, six);
  auto parent = skp::parse_tlv_tree(parent_bytes);
  ASSERT_TRUE(parent.tree);
  const auto& node = parent.tree->top()[0];
  ASSERT_FALSE(node.leaf) << "a payload that is a record holds it as a child";
  ASSERT_EQ(parent.tree->children(node).size(), 1u);
  EXPECT_EQ(parent.tree->children(node)[0].tag, 1);
  EXPECT_TRUE(parent.tree->children(node)[0].leaf);

  // The same payload as before under tag 2501, so the tag alone makes the difference.
  const std::string leaf_bytes = record(2501, six);
  auto leaf = skp::parse_tlv_tree(leaf_bytes);
  EXPECT_TRUE(leaf.tree->top()[0].leaf) << "leaf tags are never parsed";
  EXPECT_EQ(leaf.tree->payload(leaf.tree->top()[0]), six);

  // Declares 9 bytes of payload and has one. The failure stays inside the outer record and does
  // not make the whole parse fail.
  const std::string broken = std::string("\x01\x00\x09\x00\x00\x00", 6) + "z";
  const std::string kept_bytes = record(7, broken);
  auto kept = skp::parse_tlv_tree(kept_bytes);
  ASSERT_TRUE(kept.tree);
  EXPECT_EQ(kept.tree->payload(kept.tree->top()[0]), broken) << "a payload that does not parse stays bytes";
}

TEST(SkpTlv, DepthAndCountAreBounded) {
  std::string nested = record(9, "");
  // Wraps 70 times, more than the limit, so the descent below is stopped by the parser and not by
  // the data. The record of "x" gives each list a second entry, while the nested one stays first.
  for (int i = 0; i < 70; ++i) nested = record(8, nested + record(9, "x"));
  auto tree = skp::parse_tlv_tree(nested);
  ASSERT_TRUE(tree.tree);
  const skp::TlvNode* at = &tree.tree->top()[0];
  int depth = 0;
  // Follows the first child down; a node that is not a leaf is taken to have at least one.
  while (!at->leaf) {
    at = &tree.tree->children(*at)[0];
    ++depth;
  }
  EXPECT_EQ(depth, 64) << "lists are parsed down to depth 64; below, payloads stay bytes";

  std::string many;
  for (int i = 0; i < 1000; ++i) many += record(1, "");
  skp::TlvLimits limits;
  // One less than the 1000 records refuses them, and 1001 lets them pass; the result at exactly
  // 1000 is not tested.
  limits.max_nodes = 999;
  auto over = skp::parse_tlv_tree(many, limits);
  EXPECT_FALSE(over.tree);
  // The reason matters: a limit that was hit must be told apart from bytes that are no sequence.
  EXPECT_EQ(over.failure, skp::TlvFailure::TooManyNodes);
  limits.max_nodes = 1001;
  EXPECT_TRUE(skp::parse_tlv_tree(many, limits).tree);
}

TEST(SkpModel, TheSampleFillsEveryPart) {
  auto container = skp::parse_skp_container(skp_fixture("sample.skp"));
  ASSERT_TRUE(container.ok());
  auto model = skp::load_skp_model(*container);
  ASSERT_TRUE(model.ok()) << model.error.text();
  EXPECT_EQ(model->version, "23.1.340");
  ASSERT_EQ(model->materials.size(), 4u);
  // Materials are found by id, which runs on from the three layers: 4 to 7 here.
  const auto& red = model->materials.at(4);
  EXPECT_EQ(red.name, "Red");
  // The colour is optional. Material 7 below has none, which is not the same as black.
  EXPECT_EQ(red.color, (skp::Colour{255, 128, 0, 255}));
  EXPECT_FALSE(red.texture_name);
  const auto& brick = model->materials.at(5);
  EXPECT_EQ(brick.texture_name, std::optional<std::string>("materials/Brick/brick.png")) << "not the thumbnail";
  EXPECT_EQ(brick.texture_scale, (std::optional<std::pair<double, double>>({2.0, 4.0})));
  EXPECT_EQ(model->materials.at(6).color, (skp::Colour{0, 0, 255, 128})) << "trans 0.5 rounds up to 128";
  EXPECT_FALSE(model->materials.at(7).color) << "a material without description";
  EXPECT_EQ(model->definitions.size(), 2u);
  EXPECT_EQ(model->root.faces.size(), 5u);
  EXPECT_EQ(model->root.faces[0].loops.size(), 2u) << "the outer loop and its hole";
  EXPECT_EQ(model->root.faces[1].back_material, std::optional<uint64_t>(5));
  EXPECT_TRUE(model->root.faces[1].back_mapping);
  EXPECT_EQ(model->root.instances.size(), 4u);
  EXPECT_EQ(model->root.instances[3].definition, 777u) << "unknown definitions stay in the model";
  const auto groups = std::count_if(model->root.instances.begin(), model->root.instances.end(),
                                    [](const skp::SkpInstance& i) { return i.is_group; });
  EXPECT_EQ(groups, 1);
  // Edges: 24 of the faces, one hidden by its flags, one on the hidden layer.
  ASSERT_EQ(model->root.edges.size(), 26u);
  // The reader keeps this edge with its flags; leaving it out is the mesh builder's job.
  EXPECT_EQ(model->root.edge_flags[24], 1);
  EXPECT_EQ(model->root.edge_flags[0], 6) << "the default";
  EXPECT_EQ(model->root.edge_layers[25], std::optional<uint64_t>(2));
  ASSERT_EQ(model->layers.size(), 3u);
  EXPECT_TRUE(model->layers[1].hidden);
  ASSERT_EQ(model->scenes.size(), 2u);
  EXPECT_EQ(model->style->ground_transparency, 100);
}

TEST(SkpModel, OnlyAMissingOrMalformedModelDatFails) {
  struct Case {
    const char* file;
    const char* error;  // empty: a model
  };
  // All four containers open, so the errors come from loading the model. An empty model.dat is a
  // valid sequence without records, which is why it lacks a root instead of failing as TLV.
  const std::vector<Case> cases = {
      {"empty.skp", ""},  // a root that is a leaf: a model without parts
      {"no_model.skp", "zip error: no entry named model.dat"},
      {"not_tlv.skp", "model.dat is not a TLV sequence"},
      {"empty_dat.skp", "missing expected node: model root"},
  };
  for (const auto& c : cases) {
    auto container = skp::parse_skp_container(skp_fixture(c.file));
    ASSERT_TRUE(container.ok()) << c.file;
    auto model = skp::load_skp_model(*container);
    // A loaded model counts as the empty text, so one comparison covers both outcomes and shows
    // the error if an unexpected one comes.
    EXPECT_EQ(model.ok() ? std::string() : model.error.text(), c.error) << c.file;
  }
}

TEST(SkpMaterials, AttributesAndNumbersFollowTheirRules) {
  // The first place where name=" occurs decides, even as the tail of filename=".
  EXPECT_EQ(skp::xml_attr(R"(<a filename="x.png" name="N">)", "name"), std::optional<std::string>("x.png"));
  // The value comes back as written, with its entities not decoded.
  EXPECT_EQ(skp::xml_attr(R"(<a name="N &amp; M">)", "name"), std::optional<std::string>("N &amp; M"));
  // Without a closing quote there is no value.
  EXPECT_FALSE(skp::xml_attr(R"(<a name="open)", "name"));
  struct U8 {
    const char* text;
    std::optional<uint8_t> value;
  };
  // A plus sign and leading zeros are accepted. Blanks, a minus, a sign without digits and numbers
  // above 255 are not.
  for (const U8& c : std::vector<U8>{{"255", 255}, {"+12", 12}, {"007", 7}, {"256", std::nullopt}, {" 12", std::nullopt},
                                     {"-1", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt}}) {
    EXPECT_EQ(skp::parse_u8(c.text), c.value) << c.text;
  }
  EXPECT_EQ(skp::parse_float("0.25"), std::optional<double>(0.25));
  EXPECT_EQ(skp::parse_float("-3e1"), std::optional<double>(-30));
  EXPECT_EQ(skp::parse_float("INFINITY"), std::optional<double>(HUGE_VAL));
  // NaN is unequal to itself, so comparing optionals would fail here.
  EXPECT_TRUE(std::isnan(*skp::parse_float("nan")));
  // The whole text must be the number: a blank before it or a letter after it refuses it.
  EXPECT_FALSE(skp::parse_float(" 1"));
  EXPECT_FALSE(skp::parse_float("abc"));
  EXPECT_FALSE(skp::parse_float("1x"));
  struct Alpha {
    std::string attributes;
    std::optional<uint8_t> alpha;  // none: no colour
  };
  const std::string rgb = R"(colorRed="255" colorGreen="128" colorBlue="0" )";
  // With useTrans exactly "1" alpha is (1 - trans) * 255, rounded: 0.25 gives 191.25 and so 191.
  // Values outside 0 to 1 are clamped, nan gives 0, and text that is no number leaves 255.
  // Otherwise colorAlpha counts, or 255 if it does not fit a byte. A bad or missing channel means
  // no colour.
  const std::vector<Alpha> alphas = {
      {rgb, 255},
      {rgb + R"(useTrans="1" trans="0.25")", 191},
      {rgb + R"(useTrans="1" trans="0.5")", 128},
      {rgb + R"(useTrans="1" trans="1.7")", 0},
      {rgb + R"(useTrans="1" trans="-3")", 255},
      {rgb + R"(useTrans="1" trans="abc")", 255},
      {rgb + R"(useTrans="1" trans="nan")", 0},
      {rgb + R"(useTrans="true" trans="0.5" colorAlpha="7")", 7},
      {rgb + R"(colorAlpha="300")", 255},
      {R"(colorRed=" 12" colorGreen="1" colorBlue="1")", std::nullopt},
      {R"(colorRed="1" colorGreen="1")", std::nullopt},
  };
  for (const auto& c : alphas) {
    auto colour = skp::description_colour("<m " + c.attributes + ">");
    // Picks the fourth channel when there is a colour, so "no colour" and a wrong alpha are caught
    // by the same comparison.
    EXPECT_EQ(colour ? std::optional<uint8_t>((*colour)[3]) : std::nullopt, c.alpha) << c.attributes;
  }
}

}  // namespace
}  // namespace bm::test
