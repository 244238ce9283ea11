/*
 * Checks the decoders for values stored inside a board against bytes assembled with QdsBytes, so
 * an input's layout can be read off the builder chain. The rectangle, size, transform, path and
 * rational decoders answer with an optional that is empty on bad input, while decode_strokes
 * returns either a list or a PurError, compared as text through stroke_error. QdsCursor is tested
 * directly: its reads consume one buffer in turn, so their order must follow the order in which
 * the bytes were added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/qds_bytes.h"
#include "pur_values.h"

namespace bm::test {
namespace {

using namespace purefile;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string rect_bytes(bool null = false) { return QdsBytes().variant(20, null).f64(1).f64(2).f64(3).f64(4); }

std::string stroke_error(const std::string& value) {
  auto r = decode_strokes(value);
  auto* e = std::get_if<PurError>(&r);
  return e ? e->text() : "<decoded>";
}

TEST(PurValues, RectangleNeedsItsBytesTypeAndNoNullFlag) {
  auto r = decode_rectf(rect_bytes());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, 1);
  EXPECT_EQ(r->height, 4);
  // A 4-byte type, a 1-byte null flag and four 8-byte doubles make 37 bytes.
  EXPECT_EQ(rect_bytes().size(), 37u);
  EXPECT_FALSE(decode_rectf(rect_bytes().substr(0, 36)));
  EXPECT_FALSE(decode_rectf(rect_bytes(true)));
  EXPECT_FALSE(decode_rectf(QdsBytes().variant(21).f64(1).f64(2).f64(3).f64(4)));
}

// NaN fails every ordered comparison, so a check that refuses w <= 0 would let it through. The NaN
// rows guard against that form.
TEST(PurValues, SizeMustBePositive) {
  struct Case {
    double w, h;
    bool ok;
  } cases[] = {{2, 3, true}, {0, 3, false}, {2, -1, false}, {kNaN, 3, false}, {2, kNaN, false}};
  for (auto c : cases) {
    EXPECT_EQ(decode_sizef(QdsBytes().variant(22).f64(c.w).f64(c.h)).has_value(), c.ok) << c.w << "x" << c.h;
  }
}

TEST(PurValues, TransformNeedsSeventySevenBytes) {
  QdsBytes t;
  t.variant(80);
  for (double v : {1.0, 2.0, 0.0, 3.0, 4.0, 0.0, 5.0, 6.0, 1.0}) t.f64(v);
  auto m = decode_transform(t);
  ASSERT_TRUE(m);
  // The matrix is stored row by row, so the fourth value, 3, is m21, and the seventh and eighth, 5
  // and 6, are m31 and m32.
  EXPECT_EQ(m->m21, 3);
  EXPECT_EQ(m->m31, 5);
  EXPECT_EQ(m->m32, 6);
  EXPECT_FALSE(decode_transform(t.str().substr(0, 76)));
}

TEST(PurValues, PainterPathGivesTheExtentOfItsPoints) {
  // auto copies the builder. The chain returns a reference to a temporary that dies with the
  // statement, so const auto& would dangle.
  auto one = QdsBytes().user("QPainterPath").u32(1).element(7, 3, 4);
  auto b = decode_painter_path(one);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->min_x, 3);
  EXPECT_EQ(b->max_y, 4);
  // The null flag is not looked at; NaN points are passed over.
  auto nulled = decode_painter_path(QdsBytes().user("QPainterPath", true).u32(3).element(0, -1, kNaN).element(1, 5, 2).element(1, kNaN, 9));
  ASSERT_TRUE(nulled);
  EXPECT_EQ(nulled->min_x, -1);
  EXPECT_EQ(nulled->max_x, 5);
  EXPECT_EQ(nulled->min_y, 2);
  EXPECT_EQ(nulled->max_y, 9);
  EXPECT_FALSE(decode_painter_path(QdsBytes().user("QPainterPath").u32(0)));
  EXPECT_FALSE(decode_painter_path(QdsBytes().user("QPainterPathX").u32(1).element(0, 1, 1)));
  EXPECT_FALSE(decode_painter_path(QdsBytes().user("QPainterPath").u32(2).element(0, 1, 1)));
  // NaN is skipped per coordinate, but here it is the sole x, which leaves no horizontal extent
  // and so no result, although y is valid.
  EXPECT_FALSE(decode_painter_path(QdsBytes().user("QPainterPath").u32(1).element(0, kNaN, 1)));
  EXPECT_FALSE(decode_painter_path(QdsBytes().variant(1024).u32(0xFFFFFFFF)));
}

TEST(PurValues, StrokesKeepTheHighByteOfEachChannel) {
  std::string value = QdsBytes()
                          .user("QList<GraphicsDrawItem::Stroke>")
                          .u32(2)
                          .stroke(0xFFFF, 0x8000, 0x00FF, 0x0100, 2.5, {{0, 1, 2}, {3, 4, 5}})
                          .stroke(0x0000, 0, 0, 0, 1, {});
  auto r = decode_strokes(value);
  auto* list = std::get_if<std::vector<PurStroke>>(&r);
  ASSERT_TRUE(list) << stroke_error(value);
  ASSERT_EQ(list->size(), 2u);
  const PurStroke& s = (*list)[0];
  // The low byte is dropped, not scaled: 0x00FF gives 0 here, whereas dividing by 257 and rounding
  // would give 1.
  EXPECT_EQ((std::vector<int>{s.alpha, s.red, s.green, s.blue}), (std::vector<int>{255, 128, 0, 1}));
  EXPECT_EQ(s.width, 2.5);
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[1].kind, 3);
  EXPECT_EQ(s.elements[1].y, 5);
}

TEST(PurValues, StrokeFailuresNameTheirCause) {
  const std::string kName = "QList<GraphicsDrawItem::Stroke>";
  struct Case {
    std::string value;
    std::string error;
  } cases[] = {
      {"\0\0\4", "QDataStream decode error: unexpected end of stream"},
      {QdsBytes().variant(80).u32(0), "QDataStream decode error: strokes: not a user-type QVariant"},
      {QdsBytes().variant(1024).u32(40), "QDataStream decode error: unexpected end of stream"},
      {QdsBytes().user("QList<Other>").u32(0), "QDataStream decode error: strokes: unexpected QVariant type name"},
      {QdsBytes().variant(1024).u32(0xFFFFFFFF).u32(0),
       "QDataStream decode error: strokes: unexpected QVariant type name"},
      {QdsBytes().user(kName).u32(2).stroke(1, 1, 1, 1, 1, {{0, 0, 0}}).stroke(1, 1, 1, 1, 1, {{4, 0, 0}}),
       "QDataStream decode error: strokes: bad path element type"},
      // A million strokes declared in a hundred bytes: nothing reserved for them.
      {QdsBytes().user(kName).u32(1000000).raw(std::string(100, '\0')),
       "QDataStream decode error: unexpected end of stream"},
      {QdsBytes().user(kName).u32(1).stroke(1, 1, 1, 1, 1, {}).str().substr(0, 60),
       "QDataStream decode error: unexpected end of stream"},
  };
  // The last case is cut at 60 bytes. The variant header, name and count take 45, so the stroke
  // ends 3 bytes into its pen width.
  for (const auto& c : cases) EXPECT_EQ(stroke_error(c.value), c.error);
}

TEST(PurValues, BigRationalProbeReadsOffsetThirtyThree) {
  // Type, flag, name length and zero-ended name take 21 bytes, and 12 more put the number at
  // offset 33.
  std::string value = QdsBytes().user("BigRational").raw(std::string(12, '\0')).u32(77);
  ASSERT_EQ(value.size(), 37u);
  EXPECT_EQ(probe_big_rational(value), 77u);
  EXPECT_FALSE(probe_big_rational(value.substr(0, 36)));
  EXPECT_FALSE(probe_big_rational(QdsBytes().user("SmallRational").raw(std::string(12, '\0')).u32(7)));
}

TEST(PurValues, QStringsAreUtf16WithAByteLength) {
  // Five bytes hold two characters; the fifth is consumed.
  std::string bytes = QdsBytes().u32(5).raw(std::string("\0A\xD5\x5C\x7F", 5)).u32(0xFFFFFFFF).u32(4).raw(std::string("\xD8\x00\0B", 4)).u32(9);
  QdsCursor c(bytes);
  // The outer optional is empty when the read fails, the inner one when the stored string is null,
  // which a length of 0xFFFFFFFF marks.
  auto first = c.read_qstring();
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(**first, "A\xED\x95\x9C");  // "A한"
  EXPECT_EQ(c.position(), 9u);
  auto null = c.read_qstring();
  ASSERT_TRUE(null);
  EXPECT_FALSE(*null);
  auto lone = c.read_qstring();
  ASSERT_TRUE(lone && *lone);
  // The literal is split because B is a hex digit and would otherwise be taken into the escape
  // before it.
  EXPECT_EQ(**lone, "\xEF\xBF\xBD" "B");  // an unpaired surrogate
  EXPECT_FALSE(c.read_qstring());  // claims 9 bytes, none remain
}

}  // namespace
}  // namespace bm::test
