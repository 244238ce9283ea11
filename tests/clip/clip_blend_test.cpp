// Blending against points worked out by hand from the mode formulas in exact
// arithmetic (none of them lies near a rounding boundary), and the special
// cases of every mode.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "clip/clip_blend.h"

namespace clip {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Both pixels come in by value and blend_pixels writes into the local dst, so the const table rows
// stay as they are. The destination comes first here, although the tables list the source first;
// both have the same type, so a swapped call still compiles and shows up only as wrong colours.
// Alpha is the last of the four bytes, and the colour is not premultiplied by it.
Pixel blended(Pixel dst, Pixel src, BlendMode mode, uint32_t opacity, bool clip) {
  blend_pixels(dst, src, mode, opacity, clip);
  return dst;
}

// For an unclipped row, let s be src alpha × opacity / 256 / 255 and d be dst alpha / 255. The
// result alpha is s + d − s·d. A colour channel adds s(1 − d) of the source, s·d of the blend
// value and (1 − s)·d of the destination, then divides by the result alpha. The Darken row at
// opacity 200 has s = 100/255 and d = 200/255: alpha comes to 221.6, stored as 222, and red, from
// source 200, destination 60 and blend value 60, to 73.6, stored as 74.
struct Point {
  // The mode decides the blend value, per channel in some modes and from the whole pixel in
  // others. For source {30,220,100} and destination {90,170,60}, Darken takes the smaller value of
  // each channel and gives {30,170,60}, while DarkerColor keeps one pixel intact and gives
  // {90,170,60}. Luminosity turns {204,51,153} into {243,90,192} under source {51,204,102}: each
  // channel moves by 38.76, the difference between the two pixels' sums of 0.30 red, 0.59 green
  // and 0.11 blue.
  BlendMode mode;
  Pixel src, dst;
  // Opacity runs from 0 to 256, not 255, and scales the source alpha before the mix. Source alpha
  // 128 at opacity 200 leaves 128 × 200 / 256 = 100, and 160 at 192 leaves 120. Passing 255 for
  // full opacity would leave an opaque source slightly transparent.
  uint32_t opacity;
  // When set, the destination alpha is kept and, unless it is 0, plays no part in the weights: a
  // channel becomes dst + (blend − dst) × s. The clipped Multiply row has s = 160 × 192 / 256 /
  // 255 = 120/255. Its red blends to 200 × 60 / 255 = 47.1, and 60 − 12.9 × 0.47 = 53.9 is stored
  // as 54, with alpha still 200.
  bool clip;
  // The exact result, rounded to the nearest byte. Work out a new row from the formula instead of
  // copying it from a run, since a copied value would only confirm what the code does already.
  // Choose inputs whose result is well away from a half, where a tiny floating-point error could
  // tip the byte either way.
  Pixel expected;
};

// Opaque pairs at full opacity give the blend value itself; the others go
// through the source-over mix or, clipped, through the mix onto the base.
const std::vector<Point> kPoints = {
    {BlendMode::Normal, {30,220,100,255}, {90,170,60,255}, 256, false, {30,220,100,255}},
    {BlendMode::Normal, {51,204,102,255}, {204,51,153,255}, 256, false, {51,204,102,255}},
    {BlendMode::Normal, {51,204,102,255}, {230,140,40,255}, 256, false, {51,204,102,255}},
    {BlendMode::Normal, {200,90,30,128}, {60,170,220,200}, 200, false, {123,134,134,222}},
    {BlendMode::Normal, {200,90,30,160}, {60,170,220,200}, 192, true, {126,132,131,200}},
    {BlendMode::Darken, {30,220,100,255}, {90,170,60,255}, 256, false, {30,170,60,255}},
    {BlendMode::Darken, {51,204,102,255}, {204,51,153,255}, 256, false, {51,51,102,255}},
    {BlendMode::Darken, {51,204,102,255}, {230,140,40,255}, 256, false, {51,140,40,255}},
    {BlendMode::Darken, {200,90,30,128}, {60,170,220,200}, 200, false, {74,134,134,222}},
    {BlendMode::Darken, {200,90,30,160}, {60,170,220,200}, 192, true, {60,132,131,200}},
    {BlendMode::Multiply, {30,220,100,255}, {90,170,60,255}, 256, false, {11,147,24,255}},
    {BlendMode::Multiply, {51,204,102,255}, {204,51,153,255}, 256, false, {41,41,61,255}},
    {BlendMode::Multiply, {51,204,102,255}, {230,140,40,255}, 256, false, {46,112,16,255}},
    {BlendMode::Multiply, {200,90,30,128}, {60,170,220,200}, 200, false, {69,123,133,222}},
    {BlendMode::Multiply, {200,90,30,160}, {60,170,220,200}, 192, true, {54,118,129,200}},
    {BlendMode::ColorBurn, {30,220,100,255}, {90,170,60,255}, 256, false, {0,156,0,255}},
    {BlendMode::ColorBurn, {51,204,102,255}, {204,51,153,255}, 256, false, {0,0,0,255}},
    {BlendMode::ColorBurn, {51,204,102,255}, {230,140,40,255}, 256, false, {130,111,0,255}},
    {BlendMode::ColorBurn, {200,90,30,128}, {60,170,220,200}, 200, false, {55,107,124,222}},
    {BlendMode::ColorBurn, {200,90,30,160}, {60,170,220,200}, 192, true, {35,97,116,200}},
    {BlendMode::LinearBurn, {30,220,100,255}, {90,170,60,255}, 256, false, {0,135,0,255}},
    {BlendMode::LinearBurn, {51,204,102,255}, {204,51,153,255}, 256, false, {0,0,0,255}},
    {BlendMode::LinearBurn, {51,204,102,255}, {230,140,40,255}, 256, false, {26,89,0,255}},
    {BlendMode::LinearBurn, {200,90,30,128}, {60,170,220,200}, 200, false, {54,104,124,222}},
    {BlendMode::LinearBurn, {200,90,30,160}, {60,170,220,200}, 192, true, {34,92,116,200}},
    {BlendMode::Subtract, {30,220,100,255}, {90,170,60,255}, 256, false, {60,0,0,255}},
    {BlendMode::Subtract, {51,204,102,255}, {204,51,153,255}, 256, false, {153,0,51,255}},
    {BlendMode::Subtract, {51,204,102,255}, {230,140,40,255}, 256, false, {179,0,0,255}},
    {BlendMode::Subtract, {200,90,30,128}, {60,170,220,200}, 200, false, {52,130,191,222}},
    {BlendMode::Subtract, {200,90,30,160}, {60,170,220,200}, 192, true, {32,128,206,200}},
    {BlendMode::DarkerColor, {30,220,100,255}, {90,170,60,255}, 256, false, {90,170,60,255}},
    {BlendMode::DarkerColor, {51,204,102,255}, {204,51,153,255}, 256, false, {204,51,153,255}},
    {BlendMode::DarkerColor, {51,204,102,255}, {230,140,40,255}, 256, false, {51,204,102,255}},
    {BlendMode::DarkerColor, {200,90,30,128}, {60,170,220,200}, 200, false, {123,134,134,222}},
    {BlendMode::DarkerColor, {200,90,30,160}, {60,170,220,200}, 192, true, {126,132,131,200}},
    {BlendMode::Lighten, {30,220,100,255}, {90,170,60,255}, 256, false, {90,220,100,255}},
    {BlendMode::Lighten, {51,204,102,255}, {204,51,153,255}, 256, false, {204,204,153,255}},
    {BlendMode::Lighten, {51,204,102,255}, {230,140,40,255}, 256, false, {230,204,102,255}},
    {BlendMode::Lighten, {200,90,30,128}, {60,170,220,200}, 200, false, {123,162,202,222}},
    {BlendMode::Lighten, {200,90,30,160}, {60,170,220,200}, 192, true, {126,170,220,200}},
    {BlendMode::Screen, {30,220,100,255}, {90,170,60,255}, 256, false, {109,243,136,255}},
    {BlendMode::Screen, {51,204,102,255}, {204,51,153,255}, 256, false, {214,214,194,255}},
    {BlendMode::Screen, {51,204,102,255}, {230,140,40,255}, 256, false, {235,232,126,255}},
    {BlendMode::Screen, {200,90,30,128}, {60,170,220,200}, 200, false, {128,173,203,222}},
    {BlendMode::Screen, {200,90,30,160}, {60,170,220,200}, 192, true, {132,184,222,200}},
    {BlendMode::ColorDodge, {30,220,100,255}, {90,170,60,255}, 256, false, {102,255,99,255}},
    {BlendMode::ColorDodge, {51,204,102,255}, {204,51,153,255}, 256, false, {255,255,255,255}},
    {BlendMode::ColorDodge, {51,204,102,255}, {230,140,40,255}, 256, false, {255,255,67,255}},
    {BlendMode::ColorDodge, {200,90,30,128}, {60,170,220,200}, 200, false, {143,192,212,222}},
    {BlendMode::ColorDodge, {200,90,30,160}, {60,170,220,200}, 192, true, {152,210,234,200}},
    {BlendMode::ColorDodgeAlt, {30,220,100,255}, {90,170,60,255}, 256, false, {102,255,99,255}},
    {BlendMode::ColorDodgeAlt, {51,204,102,255}, {204,51,153,255}, 256, false, {255,255,255,255}},
    {BlendMode::ColorDodgeAlt, {51,204,102,255}, {230,140,40,255}, 256, false, {255,255,67,255}},
    {BlendMode::ColorDodgeAlt, {200,90,30,128}, {60,170,220,200}, 200, false, {143,192,212,222}},
    {BlendMode::ColorDodgeAlt, {200,90,30,160}, {60,170,220,200}, 192, true, {152,210,234,200}},
    {BlendMode::Add, {30,220,100,255}, {90,170,60,255}, 256, false, {120,255,160,255}},
    {BlendMode::Add, {51,204,102,255}, {204,51,153,255}, 256, false, {255,255,255,255}},
    {BlendMode::Add, {51,204,102,255}, {230,140,40,255}, 256, false, {255,255,142,255}},
    {BlendMode::Add, {200,90,30,128}, {60,170,220,200}, 200, false, {143,192,212,222}},
    {BlendMode::Add, {200,90,30,160}, {60,170,220,200}, 192, true, {152,210,234,200}},
    {BlendMode::AddAlt, {30,220,100,255}, {90,170,60,255}, 256, false, {120,255,160,255}},
    {BlendMode::AddAlt, {51,204,102,255}, {204,51,153,255}, 256, false, {255,255,255,255}},
    {BlendMode::AddAlt, {51,204,102,255}, {230,140,40,255}, 256, false, {255,255,142,255}},
    {BlendMode::AddAlt, {200,90,30,128}, {60,170,220,200}, 200, false, {143,192,212,222}},
    {BlendMode::AddAlt, {200,90,30,160}, {60,170,220,200}, 192, true, {152,210,234,200}},
    {BlendMode::LighterColor, {30,220,100,255}, {90,170,60,255}, 256, false, {30,220,100,255}},
    {BlendMode::LighterColor, {51,204,102,255}, {204,51,153,255}, 256, false, {51,204,102,255}},
    {BlendMode::LighterColor, {51,204,102,255}, {230,140,40,255}, 256, false, {230,140,40,255}},
    {BlendMode::LighterColor, {200,90,30,128}, {60,170,220,200}, 200, false, {74,162,202,222}},
    {BlendMode::LighterColor, {200,90,30,160}, {60,170,220,200}, 192, true, {60,170,220,200}},
    {BlendMode::Overlay, {30,220,100,255}, {90,170,60,255}, 256, false, {21,232,47,255}},
    {BlendMode::Overlay, {51,204,102,255}, {204,51,153,255}, 256, false, {173,82,133,255}},
    {BlendMode::Overlay, {51,204,102,255}, {230,140,40,255}, 256, false, {215,209,32,255}},
    {BlendMode::Overlay, {200,90,30,128}, {60,170,220,200}, 200, false, {86,153,192,222}},
    {BlendMode::Overlay, {200,90,30,160}, {60,170,220,200}, 192, true, {76,158,207,200}},
    {BlendMode::SoftLight, {30,220,100,255}, {90,170,60,255}, 256, false, {45,198,50,255}},
    {BlendMode::SoftLight, {51,204,102,255}, {204,51,153,255}, 256, false, {180,89,141,255}},
    {BlendMode::SoftLight, {51,204,102,255}, {230,140,40,255}, 256, false, {216,169,33,255}},
    {BlendMode::SoftLight, {200,90,30,128}, {60,170,220,200}, 200, false, {86,156,193,222}},
    {BlendMode::SoftLight, {200,90,30,160}, {60,170,220,200}, 192, true, {77,162,209,200}},
    {BlendMode::HardLight, {30,220,100,255}, {90,170,60,255}, 256, false, {21,232,47,255}},
    {BlendMode::HardLight, {51,204,102,255}, {204,51,153,255}, 256, false, {82,173,122,255}},
    {BlendMode::HardLight, {51,204,102,255}, {230,140,40,255}, 256, false, {92,209,32,255}},
    {BlendMode::HardLight, {200,90,30,128}, {60,170,220,200}, 200, false, {113,145,142,222}},
    {BlendMode::HardLight, {200,90,30,160}, {60,170,220,200}, 192, true, {112,146,141,200}},
    {BlendMode::VividLight, {30,220,100,255}, {90,170,60,255}, 256, false, {0,255,6,255}},
    {BlendMode::VividLight, {200,90,30,128}, {60,170,220,200}, 200, false, {102,150,161,222}},
    {BlendMode::VividLight, {200,90,30,160}, {60,170,220,200}, 192, true, {97,153,166,200}},
    {BlendMode::LinearLight, {30,220,100,255}, {90,170,60,255}, 256, false, {0,255,5,255}},
    {BlendMode::LinearLight, {51,204,102,255}, {204,51,153,255}, 256, false, {51,204,102,255}},
    {BlendMode::LinearLight, {51,204,102,255}, {230,140,40,255}, 256, false, {77,255,0,255}},
    {BlendMode::LinearLight, {200,90,30,128}, {60,170,220,200}, 200, false, {125,136,132,222}},
    {BlendMode::LinearLight, {200,90,30,160}, {60,170,220,200}, 192, true, {128,135,128,200}},
    {BlendMode::PinLight, {30,220,100,255}, {90,170,60,255}, 256, false, {60,185,60,255}},
    {BlendMode::PinLight, {51,204,102,255}, {204,51,153,255}, 256, false, {102,153,153,255}},
    {BlendMode::PinLight, {51,204,102,255}, {230,140,40,255}, 256, false, {102,153,40,255}},
    {BlendMode::PinLight, {200,90,30,128}, {60,170,220,200}, 200, false, {104,162,145,222}},
    {BlendMode::PinLight, {200,90,30,160}, {60,170,220,200}, 192, true, {100,170,145,200}},
    {BlendMode::HardMix, {30,220,100,255}, {90,170,60,255}, 256, false, {0,255,0,255}},
    {BlendMode::HardMix, {51,204,102,255}, {204,51,153,255}, 256, false, {255,255,255,255}},
    {BlendMode::HardMix, {51,204,102,255}, {230,140,40,255}, 256, false, {255,255,0,255}},
    {BlendMode::HardMix, {200,90,30,128}, {60,170,220,200}, 200, false, {143,192,124,222}},
    {BlendMode::HardMix, {200,90,30,160}, {60,170,220,200}, 192, true, {152,210,116,200}},
    {BlendMode::Difference, {30,220,100,255}, {90,170,60,255}, 256, false, {60,50,40,255}},
    {BlendMode::Difference, {51,204,102,255}, {204,51,153,255}, 256, false, {153,153,51,255}},
    {BlendMode::Difference, {51,204,102,255}, {230,140,40,255}, 256, false, {179,64,62,255}},
    {BlendMode::Difference, {200,90,30,128}, {60,170,220,200}, 200, false, {102,130,191,222}},
    {BlendMode::Difference, {200,90,30,160}, {60,170,220,200}, 192, true, {98,128,206,200}},
    {BlendMode::Exclusion, {30,220,100,255}, {90,170,60,255}, 256, false, {99,97,113,255}},
    {BlendMode::Exclusion, {51,204,102,255}, {204,51,153,255}, 256, false, {173,173,133,255}},
    {BlendMode::Exclusion, {51,204,102,255}, {230,140,40,255}, 256, false, {189,120,110,255}},
    {BlendMode::Exclusion, {200,90,30,128}, {60,170,220,200}, 200, false, {111,152,194,222}},
    {BlendMode::Exclusion, {200,90,30,160}, {60,170,220,200}, 192, true, {110,156,210,200}},
    {BlendMode::Hue, {30,220,100,255}, {90,170,60,255}, 256, false, {65,175,105,255}},
    {BlendMode::Hue, {51,204,102,255}, {204,51,153,255}, 256, false, {12,165,63,255}},
    {BlendMode::Hue, {51,204,102,255}, {230,140,40,255}, 256, false, {37,227,100,255}},
    {BlendMode::Hue, {200,90,30,128}, {60,170,220,200}, 200, false, {131,144,145,222}},
    {BlendMode::Hue, {200,90,30,160}, {60,170,220,200}, 192, true, {136,145,145,200}},
    {BlendMode::Saturation, {30,220,100,255}, {90,170,60,255}, 256, false, {58,196,6,255}},
    {BlendMode::Saturation, {51,204,102,255}, {204,51,153,255}, 256, false, {204,51,153,255}},
    {BlendMode::Saturation, {51,204,102,255}, {230,140,40,255}, 256, false, {216,143,63,255}},
    {BlendMode::Saturation, {200,90,30,128}, {60,170,220,200}, 200, false, {72,163,203,222}},
    {BlendMode::Saturation, {200,90,30,160}, {60,170,220,200}, 192, true, {58,171,222,200}},
    {BlendMode::Color, {30,220,100,255}, {90,170,60,255}, 256, false, {14,204,84,255}},
    {BlendMode::Color, {51,204,102,255}, {204,51,153,255}, 256, false, {12,165,63,255}},
    {BlendMode::Color, {51,204,102,255}, {230,140,40,255}, 256, false, {60,213,111,255}},
    {BlendMode::Color, {200,90,30,128}, {60,170,220,200}, 200, false, {132,143,143,222}},
    {BlendMode::Color, {200,90,30,160}, {60,170,220,200}, 192, true, {138,145,143,200}},
    {BlendMode::Luminosity, {30,220,100,255}, {90,170,60,255}, 256, false, {106,186,76,255}},
    {BlendMode::Luminosity, {51,204,102,255}, {204,51,153,255}, 256, false, {243,90,192,255}},
    {BlendMode::Luminosity, {51,204,102,255}, {230,140,40,255}, 256, false, {221,131,31,255}},
    {BlendMode::Luminosity, {200,90,30,128}, {60,170,220,200}, 200, false, {64,153,192,222}},
    {BlendMode::Luminosity, {200,90,30,160}, {60,170,220,200}, 192, true, {48,158,208,200}},
    {BlendMode::PassThrough, {30,220,100,255}, {90,170,60,255}, 256, false, {30,220,100,255}},
    {BlendMode::PassThrough, {51,204,102,255}, {204,51,153,255}, 256, false, {51,204,102,255}},
    {BlendMode::PassThrough, {51,204,102,255}, {230,140,40,255}, 256, false, {51,204,102,255}},
    {BlendMode::PassThrough, {200,90,30,128}, {60,170,220,200}, 200, false, {123,134,134,222}},
    {BlendMode::PassThrough, {200,90,30,160}, {60,170,220,200}, 192, true, {126,132,131,200}},
    {BlendMode::Divide, {30,220,100,255}, {90,170,60,255}, 256, false, {255,197,153,255}},
    {BlendMode::Divide, {51,204,102,255}, {204,51,153,255}, 256, false, {255,64,255,255}},
    {BlendMode::Divide, {51,204,102,255}, {230,140,40,255}, 256, false, {255,175,100,255}},
    {BlendMode::Divide, {200,90,30,128}, {60,170,220,200}, 200, false, {79,192,214,222}},
    {BlendMode::Divide, {200,90,30,160}, {60,170,220,200}, 192, true, {68,210,236,200}},
    {BlendMode::OtherCode, {30,220,100,255}, {90,170,60,255}, 256, false, {30,220,100,255}},
    {BlendMode::OtherCode, {51,204,102,255}, {204,51,153,255}, 256, false, {51,204,102,255}},
    {BlendMode::OtherCode, {51,204,102,255}, {230,140,40,255}, 256, false, {51,204,102,255}},
    {BlendMode::OtherCode, {200,90,30,128}, {60,170,220,200}, 200, false, {123,134,134,222}},
    {BlendMode::OtherCode, {200,90,30,160}, {60,170,220,200}, 192, true, {126,132,131,200}},
};

TEST(BlendModes, EveryModeMatchesItsHandComputedPoints) {
  for (const Point& p : kPoints) {
    // EXPECT lets the loop go on, so one run lists all the rows that disagree. The message gives
    // the mode as its enum number. Opaque rows of one mode share opacity 256 and no clipping, so
    // it takes the expected pixel to tell which of them failed.
    EXPECT_EQ(blended(p.dst, p.src, p.mode, p.opacity, p.clip), p.expected)
        << "mode " << int(p.mode) << " opacity " << p.opacity << " clip " << p.clip;
  }
}

// Covers inputs where a formula divides by zero, meets a tie or has no alpha to work with.
// ColorDodge with source 255 leaves a divisor of 0, yet a destination of 0 stays 0; ColorBurn with
// source 0 likewise keeps a destination of 255. Divide by 0 gives 255, even for 0 / 0. HardMix
// switches on once source and destination together reach 255, so 102 + 153, exactly 255, gives 255
// while 0 + 0 gives 0.
TEST(BlendModes, SpecialCases) {
  struct Case {
    BlendMode mode;
    Pixel src, dst;
    uint32_t opacity;
    bool clip;
    // Halves round up here: 255 × 128 / 256 is 127.5 and the expected byte is 128. When an
    // unclipped result has alpha 0, the colour cannot be divided by it and all four bytes are
    // cleared. Clipping onto alpha 0 is different, as {1,2,3,0} comes back with its colour bytes
    // untouched.
    Pixel expected;
  };
  const Case cases[] = {
      {BlendMode::Normal, {255, 0, 0, 255}, {0, 0, 255, 255}, 128, false, {128, 0, 128, 255}},
      {BlendMode::Multiply, {128, 128, 128, 255}, {200, 100, 50, 255}, 256, false, {100, 50, 25, 255}},
      {BlendMode::Normal, {17, 34, 51, 255}, {1, 2, 3, 9}, 256, false, {17, 34, 51, 255}},
      // Opacity 0 clears a transparent destination and leaves an opaque one.
      {BlendMode::Screen, {9, 9, 9, 100}, {5, 6, 7, 0}, 0, false, {0, 0, 0, 0}},
      {BlendMode::Screen, {9, 9, 9, 100}, {5, 6, 7, 255}, 0, false, {5, 6, 7, 255}},
      // A transparent destination takes the source colour whatever the mode.
      {BlendMode::Difference, {200, 100, 50, 255}, {9, 9, 9, 0}, 128, false, {200, 100, 50, 128}},
      {BlendMode::ColorDodge, {255, 255, 255, 255}, {0, 0, 0, 255}, 256, false, {0, 0, 0, 255}},
      {BlendMode::ColorBurn, {0, 0, 0, 255}, {255, 255, 255, 255}, 256, false, {255, 255, 255, 255}},
      {BlendMode::Divide, {0, 0, 0, 255}, {0, 90, 255, 255}, 256, false, {255, 255, 255, 255}},
      {BlendMode::HardMix, {102, 0, 255, 255}, {153, 0, 0, 255}, 256, false, {255, 0, 255, 255}},
      // Equal luminance keeps the destination colour.
      {BlendMode::DarkerColor, {10, 20, 30, 255}, {10, 20, 30, 255}, 256, false, {10, 20, 30, 255}},
      {BlendMode::LighterColor, {90, 90, 90, 255}, {90, 90, 90, 255}, 256, false, {90, 90, 90, 255}},
      // Clipped: the destination alpha never changes.
      {BlendMode::Normal, {255, 255, 255, 255}, {0, 0, 0, 77}, 256, true, {255, 255, 255, 77}},
      {BlendMode::Normal, {255, 255, 255, 255}, {1, 2, 3, 0}, 256, true, {1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blended(c.dst, c.src, c.mode, c.opacity, c.clip), c.expected) << "mode " << int(c.mode);
  }
}

// A source alpha of 0 gives the source no weight, so the destination must come back byte for byte.
// Its alpha of 4 makes this strict: a blend that stored the premultiplied colour in bytes would
// turn 3 × 4 / 255 into 0 and could not restore the 3. The source's colour bytes are not zero, so
// a mode that ignored the alpha would show.
TEST(BlendModes, TransparentSourceLeavesEveryModeAlone) {
  // Counts through the enum by value, from 0 up to OtherCode. A mode numbered after OtherCode
  // would be passed over here without any failure.
  for (int m = 0; m <= int(BlendMode::OtherCode); ++m) {
    for (bool clip : {false, true}) {
      EXPECT_EQ(blended({1, 2, 3, 4}, {200, 100, 50, 0}, BlendMode(m), 256, clip), (Pixel{1, 2, 3, 4}));
    }
  }
}

// PassThrough and OtherCode must act as Normal on pixels, and the two Alt modes as their plain
// namesakes. This compares outputs with each other, so a mistake shared by both sides passes; the
// rows in kPoints are what tie these modes to actual numbers.
TEST(BlendModes, AliasesBlendAlike) {
  const std::pair<BlendMode, BlendMode> pairs[] = {{BlendMode::PassThrough, BlendMode::Normal},
                                                   {BlendMode::OtherCode, BlendMode::Normal},
                                                   {BlendMode::ColorDodgeAlt, BlendMode::ColorDodge},
                                                   {BlendMode::AddAlt, BlendMode::Add}};
  for (auto [alias, mode] : pairs) {
    // Full and partial opacity, combined with the opaque and translucent source alphas below, give
    // effective alphas from 255 down to 99 × 140 / 256, about 54. An alias that differed only in
    // how it mixes would therefore be caught too.
    for (uint32_t opacity : {256u, 140u}) {
      for (uint8_t a : {uint8_t(255), uint8_t(99)}) {
        // The destination alpha of 180 is partial, so an unclipped result depends on the source,
        // the blend value and the destination. With an opaque destination the raw source colour
        // would get no weight.
        const Pixel src{200, 40, 90, a}, dst{30, 160, 220, 180};
        EXPECT_EQ(blended(dst, src, alias, opacity, false), blended(dst, src, mode, opacity, false));
        EXPECT_EQ(blended(dst, src, alias, opacity, true), blended(dst, src, mode, opacity, true));
      }
    }
  }
}

// The two buffers may differ in length, and blending stops after the last whole pixel that both
// hold. Here dst has 12 bytes, three pixels, while src has 9, two pixels and a stray byte, so two
// pixels are blended. Going by the length of dst would read past the end of src.
TEST(BlendModes, OnlyTheShorterRunIsBlended) {
  std::vector<uint8_t> dst(4 * 3, 10);
  const std::vector<uint8_t> src = {200, 200, 200, 255, 100, 100, 100, 255, 7};
  blend_pixels(dst, src, BlendMode::Normal, 256, false);
  // Both source pixels are opaque, so they replace the colour and raise alpha from 10 to 255. The
  // third pixel keeps its tens, which shows that the stray 7 was not taken for the start of
  // another pixel.
  EXPECT_EQ(dst, (std::vector<uint8_t>{200, 200, 200, 255, 100, 100, 100, 255, 10, 10, 10, 10}));
}

}  // namespace
}  // namespace clip
