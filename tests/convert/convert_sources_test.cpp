// The parts of an image conversion that need no job: ffmpeg's argument
// vectors and stream probe, board picture names, the CLIP preview check and
// the icon rules, shown on their own examples.
#include <gtest/gtest.h>

#include <cmath>

#include "convert/convert_ffmpeg_image.h"
#include "convert/convert_fixture.h"
#include "convert/convert_sources.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "readers/format_table.h"

namespace bm {
namespace {

using Args = std::vector<std::string>;
using imaging::PixelFormat;

// The bytes go through uint8_t first because char may be signed: 0x89 would otherwise widen to a
// negative number and set every higher bit. Both bytes must lie inside the string, as operator[]
// does not check.
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
// The high half is widened to uint32_t before the shift, since a uint16_t would be promoted to int
// and could overflow it.
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

TEST(FfmpegImageArgs, Animations) {
  const FfmpegSource plain;
  // The picture is split because palettegen must see the frames before paletteuse can map the
  // second copy onto the result.
  const std::string palette =
      ",split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle";
  // Whole vectors are compared, so the order of arguments counts too. The GIF graph leaves its
  // output unlabelled and so needs no -map.
  EXPECT_EQ(animation_args("gif", 0, FfmpegSource{"0:v:0", std::nullopt, true}, std::nullopt).value(),
            (Args{"-filter_complex", "[0:v:0]null" + palette, "-loop", "0", "-an"}));
  EXPECT_EQ(animation_args("webm", 0, plain, std::nullopt).value(),
            (Args{"-filter_complex", "[0:v:0]null[v]", "-map", "[v]", "-c:v", "libvpx-vp9", "-crf", "48", "-b:v",
                  "0", "-row-mt", "1", "-pix_fmt", "yuv420p", "-an"}));
  // Quality 255 comes out as 100. The separate alpha stream is merged before scaling, so colour
  // and transparency are resized together.
  EXPECT_EQ(animation_args("webp", 255, FfmpegSource{"0:1", "0:2", true}, "scale=8:-2").value(),
            (Args{"-filter_complex", "[0:1][0:2]alphamerge,scale=8:-2[v]", "-map", "[v]", "-c:v", "libwebp", "-q:v",
                  "100", "-loop", "0", "-pix_fmt", "yuva420p", "-an"}));
  EXPECT_EQ(animation_args("mp4", 50, plain, std::nullopt).message(), "지원하지 않는 대상 형식: mp4");
}

TEST(FfmpegImageArgs, ScaleFilters) {
  using M = Resize::Mode;
  // The longer side is capped at 800 but not enlarged, and rounded down to an even number: 301
  // stays near its size as 300. The -2 keeps the proportions and an even result. The quotes keep
  // the commas inside the expressions from ending the filter.
  EXPECT_EQ(scale_filter({M::Max, 800}),
            "scale='if(gte(iw,ih),trunc(min(800,iw)/2)*2,-2)':'if(gte(iw,ih),-2,trunc(min(800,ih)/2)*2)':flags=lanczos");
  // 1000 percent is held to 400. Halving, truncating and doubling gives even widths: at 50
  // percent, 101 * 50 / 200 is 25.25, so the width becomes 50.
  EXPECT_EQ(scale_filter({M::Percent, 1000}), "scale=trunc(iw*400/200)*2:-2:flags=lanczos");
  EXPECT_EQ(scale_filter({M::Percent, 50}), "scale=trunc(iw*50/200)*2:-2:flags=lanczos");
  for (Resize same : {Resize{M::None, 0}, Resize{M::Max, 0}, Resize{M::Percent, 0}, Resize{M::Percent, 100}}) {
    EXPECT_EQ(scale_filter(same), std::nullopt);
  }
}

TEST(FfmpegImageArgs, StreamProbe) {
  // The picture is the stream with the most frames, so a one-frame cover at index 0 loses to 48
  // frames. A grey stream counts as its alpha when the frame counts agree: 48 with 48 does, 47
  // does not. yuva420p carries its own alpha, hence has_alpha without a label.
  const struct {
    std::string output;
    std::string label;
    std::optional<std::string> alpha;
    bool has_alpha;
  } cases[] = {
      {"index=0|pix_fmt=yuv420p|nb_frames=1\nindex=1|pix_fmt=yuv420p|nb_frames=48\nindex=2|pix_fmt=gray|nb_frames=48\n",
       "0:1", "0:2", true},
      {"index=0|pix_fmt=yuv420p|nb_frames=1\nindex=1|pix_fmt=yuv420p|nb_frames=48\nindex=2|pix_fmt=gray|nb_frames=47\n",
       "0:1", std::nullopt, false},
      {"index=0|pix_fmt=yuva420p\n", "0:0", std::nullopt, true},
      {"", "0:v:0", std::nullopt, false},
      // A grey stream before the picture is its alpha when none follows it.
      {" index=3|pix_fmt=gray|nb_frames=N/A \r\nindex=+5|pix_fmt=yuv444p|junk|nb_frames=N/A\n", "0:5", "0:3", true},
      // Without a valid index a line is dropped; equal counts keep the first.
      {"index=x|pix_fmt=yuv420p|nb_frames=9\nindex=4|pix_fmt=rgb24\nindex=6|pix_fmt=rgb24\n", "0:4", std::nullopt,
       false},
      {"index=1|pix_fmt=gray\n", "0:v:0", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const FfmpegSource source = parse_probe_streams(c.output);
    EXPECT_EQ(source.label, c.label);
    EXPECT_EQ(source.alpha_label, c.alpha);
    EXPECT_EQ(source.has_alpha, c.has_alpha);
  }
}

TEST(BoardNames, CleanedStems) {
  // The cases fix the order of cleaning: forbidden and control characters become underscores, then
  // outer spaces go, then outer dots. So a leading tab survives as "_", and the space after the
  // dot in ". shot" stays. Only "/" separates folders; invalid UTF-8 gives an empty name.
  const std::pair<std::string, std::string> cases[] = {
      {"/pics/..my:pic..png", "my_pic"},
      {"/pics/. shot.png", " shot"},
      {"C:\\pics\\cat.png", "C__pics_cat"},
      {"/a/b/cat", "cat"},
      {"/a/.hidden", "hidden"},
      {"/a/  x<y>|z?.jpg", "x_y__z_"},
      {"/a/\tx.jpg", "_x"},
      {"/a/tab\x7f" "bell\x07.png", "tab_bell_"},
      {"/a/\xc2\x85" "nel.png", "_nel"},
      {"/a/\xff\xfe.png", ""},
      {"/a/...", ""},
      {"/a/", ""},
  };
  for (const auto& [source, name] : cases) EXPECT_EQ(board_image_name(source), name) << source;
}

// Bits per pixel of an icon's entry `i`: 0 for a PNG entry.
int entry_bits(const std::string& ico, int i) {
  // An icon has a 6-byte header, then 16-byte entries whose last four bytes hold the image offset:
  // entry 0 keeps it at byte 18.
  const uint32_t offset = le32(ico, 6 + 16 * i + 12);
  if (ico.compare(offset, 4, "\x89PNG") == 0) return 0;
  // A bitmap entry starts with a BITMAPINFOHEADER, whose bit count is at byte 14.
  return le16(ico, offset + 14);
}

// The picture conversion reads a document through the table of formats where
// its reader gives a whole picture; pictures, paint files without one and
// boards take their own routes.
TEST(ConvertSources, DocumentsReadThroughTheTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"clip", "clip"}, {"CLIP", "clip"}, {"psd", ""}, {"png", ""}, {"pur", ""}, {"blend", ""}};
  for (const auto& [extension, format] : cases) {
    // A null result means the table offers no route, shown here as an empty name.
    const formats::Format* found = format_table().picture_source(extension);
    EXPECT_EQ(found ? found->name : "", format) << extension;
  }
}

TEST(IconEntries, BitsByColourCountAndAlpha) {
  const auto colours = [](uint32_t n, uint32_t alpha) {
    // All three colour channels get the same value, so n bounds the number of greys. Small icons
    // may hold fewer: 22 px reaches 21 + 147 = 168, which is 169 greys.
    return [n, alpha](uint32_t x, uint32_t y, int c) { return c == 3 ? alpha : (x + y * 7) % n; };
  };
  // The 22 and 23 px cases sit where the smaller bitmap changes. With a 1024-byte palette, 8 bits
  // take 1552 bytes against 1496 for 24 bits at 22 px, but 1576 against 1656 at 23 px. Above 64
  // px, or with partial alpha, the entry is a PNG.
  const struct {
    uint32_t size, colours, alpha;
    int bits;
  } cases[] = {
      {16, 2, 255, 1},  {16, 3, 255, 4},   {16, 16, 255, 4},  {16, 17, 255, 24}, {22, 200, 255, 24},
      {23, 200, 255, 8}, {32, 256, 255, 8}, {16, 3, 0, 4},     {64, 2, 255, 1},   {65, 2, 255, 0},
      {128, 2, 255, 0}, {16, 3, 128, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " px, " + std::to_string(c.colours) + " colours");
    const auto image = test::make_image(c.size, c.size, PixelFormat::Rgba8, colours(c.colours, c.alpha));
    auto ico = imaging::encode_ico(image, {c.size});
    ASSERT_TRUE(ico.ok()) << ico.error();
    EXPECT_EQ(entry_bits(ico.value(), 0), c.bits);
  }
  // A PNG entry is RGB when every pixel is opaque, RGBA otherwise.
  const auto opaque = imaging::encode_ico(test::make_image(80, 80, PixelFormat::Rgb8, colours(3, 0)), {80}).value();
  // Byte 25 of a PNG is its colour type: 8 of signature, 8 of chunk length and name, 8 of width
  // and height, 1 of depth.
  EXPECT_EQ(opaque[le32(opaque, 6 + 12) + 25], 2);
  const auto clear = imaging::encode_ico(test::make_image(80, 80, PixelFormat::Rgba8, colours(3, 0)), {80}).value();
  EXPECT_EQ(clear[le32(clear, 6 + 12) + 25], 6);
}

TEST(IconEntries, CentredSquare) {
  // Red left of the square, green in it, blue right of it.
  const auto bands = [](uint32_t left, uint32_t side) {
    return [left, side](uint32_t x, uint32_t, int c) -> uint32_t {
      if (c == 3) return 255;
      // Bands are numbered like the channels, so each band lights only its own colour.
      const int band = x < left ? 0 : x < left + side ? 1 : 2;
      return band == c ? 255 : 0;
    };
  };
  // The square is centred with the odd pixel left on the right: (41 - 20) / 2 gives 10. The entry
  // follows the longer side of the picture, not the square, up to 256.
  const struct {
    uint32_t w, h, left, side, entry;
  } cases[] = {{1000, 600, 200, 600, 256}, {40, 20, 10, 20, 40}, {41, 20, 10, 20, 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " × " + std::to_string(c.h));
    auto ico = imaging::encode_ico(test::make_image(c.w, c.h, PixelFormat::Rgba8, bands(c.left, c.side)), {});
    ASSERT_TRUE(ico.ok()) << ico.error();
    ASSERT_EQ(le16(ico.value(), 4), 1u);
    // The width field is one byte, so 256 is stored as 0.
    EXPECT_EQ(uint8_t(ico.value()[6]), c.entry & 0xff);
    auto back = imaging::decode_ico(ico.value());
    ASSERT_TRUE(back.ok()) << back.error();
    const auto rgba = imaging::to_rgba8(back.value().image);
    ASSERT_EQ(rgba.width, c.entry);
    // Every pixel must be pure green, even after resizing: any red or blue would mean the crop was
    // off or neighbouring bands bled in.
    for (size_t i = 0; i < rgba.pixels.size(); i += 4) {
      ASSERT_EQ(rgba.pixels[i], 0) << i / 4;
      ASSERT_EQ(rgba.pixels[i + 1], 255) << i / 4;
      ASSERT_EQ(rgba.pixels[i + 2], 0) << i / 4;
    }
  }
}

}  // namespace
}  // namespace bm
