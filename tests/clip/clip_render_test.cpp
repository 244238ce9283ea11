// Generated documents render to the pixels their generator computed, and
// their previews decode in every PNG colour type.
#include "clip/clip_fixture.h"

namespace clip::test {
namespace {

// Byte i belongs to pixel i / 4 and channel i % 4. In an image 300 wide, byte 1207 is channel 3 of
// pixel 301, reported as (1, 1). When the shared length holds no difference, only the sizes can
// differ, so they are the answer.
std::string first_difference(const std::vector<uint8_t>& got, const std::string& want, uint32_t width) {
  for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
    // The fixture's bytes are char, which may be signed: without the cast a stored 200 could
    // compare as -56 and never match.
    if (got[i] != uint8_t(want[i])) {
      const size_t p = i / 4;
      return "pixel (" + std::to_string(p % width) + ", " + std::to_string(p / width) + ") channel " +
             std::to_string(i % 4) + ": " + std::to_string(got[i]) + " instead of " + std::to_string(uint8_t(want[i]));
    }
  }
  return "sizes " + std::to_string(got.size()) + " / " + std::to_string(want.size());
}

TEST(ClipRender, GeneratedDocumentsRenderExactly) {
  struct Case {
    const char* name;
    uint32_t width, height;
  };
  for (const Case c : {Case{"layers", 300, 260}, Case{"modes", 48, 32}}) {
    ClipFile file = open_ok(read_fixture(std::string(c.name) + ".clip"));
    auto image = render_clip(file);
    ASSERT_TRUE(image.ok()) << c.name << ": " << error_text(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    const std::string expected = read_fixture(std::string(c.name) + ".rgba");
    // The sizes must be compared first, since std::equal reads as many bytes from the image as the
    // fixture has.
    const bool same = image->pixels.size() == expected.size() && std::equal(expected.begin(), expected.end(), image->pixels.begin(),
                                                                            [](char a, uint8_t b) { return uint8_t(a) == b; });
    EXPECT_TRUE(same) << c.name << ": " << first_difference(image->pixels, expected, c.width);
  }
}

TEST(ClipRender, PreviewsDecodeInEveryColourType) {
  for (const char* type : {"grey", "grey1", "grey_trns", "rgb", "rgb16", "grey_alpha", "rgba", "palette"}) {
    const std::string name = std::string("preview_") + type;
    ClipFile file = open_ok(read_fixture(name + ".clip"));
    auto preview = read_preview(file);
    // Two things can be absent here: the call may fail, or it may succeed with no preview in the
    // document.
    ASSERT_TRUE(preview.ok() && *preview) << name << ": " << error_text(preview);
    EXPECT_EQ((*preview)->width, 800u);  // as stored, not the PNG's own size
    EXPECT_EQ((*preview)->height, 600u);
    auto image = decode_png_rgba((*preview)->png);
    ASSERT_TRUE(image.ok()) << name << ": " << error_text(image);
    EXPECT_EQ(image->width, 5u);
    EXPECT_EQ(image->height, 3u);
    const std::string expected = read_fixture(name + ".preview.rgba");
    EXPECT_EQ(std::string(image->pixels.begin(), image->pixels.end()), expected) << name;
  }
}

// Empty input and input without a PNG signature must both come back as an error of kind PngDecode.
TEST(ClipRender, PngErrorsAreDecodeErrors) {
  for (std::string bytes : {std::string(), std::string("not a png at all")}) {
    auto image = decode_png_rgba(bytes);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().kind, ClipErrorKind::PngDecode);
  }
}

TEST(ClipRender, DownscaleHalfAveragesByAlpha) {
  const RgbaImage one{1, 1, {9, 8, 7, 6}};
  EXPECT_EQ(downscale_half(one).pixels, one.pixels);
  // Two opaque pixels, red and blue, above two fully transparent greys. Alpha is 510 / 4 = 127.5,
  // rounded to 128. Red and blue are each 255 × 255 / 510, again 128. The greys weigh nothing, so
  // green stays 0; a plain average would let the 50s and 70s in.
  const RgbaImage quad{2, 2, {255, 0, 0, 255, 0, 0, 255, 255, 50, 50, 50, 0, 70, 70, 70, 0}};
  const RgbaImage half = downscale_half(quad);
  EXPECT_EQ(half.width, 1u);
  EXPECT_EQ(half.pixels, (std::vector<uint8_t>{128, 0, 128, 128}));
  // 5 x 3 gives 2 x 1 and leaves the last column and row out.
  RgbaImage odd = fill_image(5, 3, {0, 0, 0, 255});
  // Red marks column 4 and green marks row 2, the ones that have no partner. If either entered an
  // average, the black result expected below would change.
  for (uint32_t y = 0; y < 3; ++y) odd.pixels[(y * 5 + 4) * 4] = 255;
  for (uint32_t x = 0; x < 5; ++x) odd.pixels[(2 * 5 + x) * 4 + 1] = 255;
  const RgbaImage small = downscale_half(odd);
  EXPECT_EQ(small.width, 2u);
  EXPECT_EQ(small.height, 1u);
  EXPECT_EQ(small.pixels, (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(downscale_half(RgbaImage{0, 4, {}}).width, 0u);
}

// A link of 0 means none, so folder(1, 0) is an empty folder and the default `next` ends the row
// of siblings.
ClipLayer folder(int64_t id, int64_t first_child, int64_t next = 0) {
  ClipLayer l;
  l.main_id = id, l.kind = LayerKind::Folder, l.first_child_index = first_child, l.next_index = next;
  return l;
}

// Each case builds from layer 1. A layer met again on the way round a loop is a cycle; layer 4,
// reached from both 2 and 3, closes no loop and gets an error of its own.
TEST(ClipRender, LayerTreeRefusesLoopsSharingAndMissingLayers) {
  struct Case {
    const char* what;
    std::vector<ClipLayer> layers;
    const char* error;  // empty: the tree builds
  };
  const Case cases[] = {
      {"no layers", {}, "malformed clip data: layer 1 is referenced but missing"},
      {"empty root", {folder(1, 0)}, ""},
      {"missing child", {folder(1, 2)}, "malformed clip data: layer 2 is referenced but missing"},
      {"sibling loop", {folder(1, 2), folder(2, 0, 3), folder(3, 0, 2)}, "malformed clip data: layer tree contains a cycle"},
      {"own child", {folder(1, 2), folder(2, 2)}, "malformed clip data: layer tree contains a cycle"},
      {"shared subtree", {folder(1, 2), folder(2, 4, 3), folder(3, 4), folder(4, 0)},
       "malformed clip data: layer 4 is placed in the layer tree more than once"},
  };
  for (const Case& c : cases) {
    LayerMap map;
    for (const ClipLayer& l : c.layers) map[l.main_id] = l;
    auto tree = build_layer_tree(1, map);
    // A tree that builds is turned into the empty string, so one comparison serves both outcomes.
    EXPECT_EQ(tree.ok() ? "" : tree.error().display(), c.error) << c.what;
  }
  // A chain of 300 nested folders is deeper than any document nests.
  LayerMap deep;
  // Layer id holds id + 1 as its only child and layer 300 holds none. Nothing loops here: depth
  // alone brings the cycle error.
  for (int64_t id = 1; id <= 300; ++id) deep[id] = folder(id, id < 300 ? id + 1 : 0);
  EXPECT_EQ(error_text(build_layer_tree(1, deep)), "malformed clip data: layer tree contains a cycle");
  // Cutting the chain at 258 leaves a depth that is accepted. Layers 259 to 300 stay in the map
  // unreferenced, which is no error.
  deep[258].first_child_index = 0;
  EXPECT_TRUE(build_layer_tree(1, deep).ok());
}

}  // namespace
}  // namespace clip::test
