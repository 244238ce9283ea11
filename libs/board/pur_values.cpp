/*
 * Decodes Qt values from column bytes through a bounds-checked big-endian cursor. Built-in
 * variants are checked once for type, null flag and length, after which their doubles are read
 * without further tests. User-type variants carry a name first; user_type_name finds where the
 * value starts, and a QdsCursor goes on from there. Stroke decoding reports a PurError at the
 * first bad stroke, while the other decoders just return nothing.
 */
#include "pur_values.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "pur_utf8.h"

namespace purefile {
namespace {

constexpr uint32_t kUserType = 1024;
constexpr uint32_t kNullLength = 0xFFFFFFFF;
constexpr size_t kHeaderBytes = 5;     // type id and null flag
constexpr size_t kNameStart = 9;       // after the user type's name length
constexpr size_t kElementBytes = 20;   // type, x, y
// A stroke without elements: 12 bytes of colour, 8 of width, 4 of count and 28 at the end. Keep it
// in step with read_stroke, as decode_strokes divides by it.
constexpr size_t kMinStrokeBytes = 52;

// Unchecked: the caller must know that four bytes exist from `at`.
uint32_t u32_at(std::string_view v, size_t at) {
  return (uint32_t(uint8_t(v[at])) << 24) | (uint32_t(uint8_t(v[at + 1])) << 16) |
         (uint32_t(uint8_t(v[at + 2])) << 8) | uint32_t(uint8_t(v[at + 3]));
}

// A built-in QVariant of `type` with its null flag clear and `size` bytes.
bool is_builtin(std::string_view v, uint32_t type, size_t size) {
  // `size` is a minimum, so longer values pass and their extra bytes are ignored.
  return v.size() >= size && u32_at(v, 0) == type && v[4] == 0;
}

// Dereferences each read unchecked, so the caller's is_builtin size must be at least 5 + 8 *
// count: 37 for four doubles, 21 for two, 77 for nine.
std::vector<double> floats_after_header(std::string_view v, size_t count) {
  QdsCursor c(v, kHeaderBytes);
  std::vector<double> out;
  for (size_t i = 0; i < count; ++i) out.push_back(*c.read_f64());
  return out;
}

// The user type's name: up to the first zero byte within its L bytes. Empty
// optional when the name is null or runs past the end.
struct UserName {
  std::string name;
  size_t value_start = 0;
};
std::optional<UserName> user_type_name(std::string_view v) {
  if (v.size() < kNameStart) return std::nullopt;
  uint32_t length = u32_at(v, kHeaderBytes);
  if (length == kNullLength || kNameStart + uint64_t(length) > v.size()) return std::nullopt;
  std::string_view raw = v.substr(kNameStart, length);
  // Without a zero byte, find gives npos and the whole name is kept.
  raw = raw.substr(0, raw.find('\0'));
  // The value starts after the full stored length, not the trimmed name: "QPainterPath" with a
  // closing zero has length 13, so its value starts at 22.
  return UserName{lossy_utf8(raw), kNameStart + length};
}

// Starts inside out, so the first number added becomes both minimum and maximum. NaN is left out
// per axis; an axis that got no number keeps its infinities.
struct Extent {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  void add(double x, double y) {
    if (!std::isnan(x)) {
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
    }
    if (!std::isnan(y)) {
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
};

PurError decode_error(const char* message) { return {PurErrorKind::Decode, message}; }

// One stroke of the list; the layout is QColor, pen width, QPainterPath and
// three values the reader does not use.
PurOutcome<PurStroke> read_stroke(QdsCursor& c) {
  PurStroke s;
  if (!c.skip(2)) return decode_error(kEndOfStream);
  auto a = c.read_u16(), r = c.read_u16(), g = c.read_u16(), b = c.read_u16();
  // Testing the last read is enough: a failed read leaves the cursor in place, so the equally long
  // reads after it fail too.
  if (!b || !c.skip(2)) return decode_error(kEndOfStream);
  // Channels are stored in 16 bits and the high byte is kept: 0x8080 becomes 0x80.
  s.alpha = uint8_t(*a >> 8);
  s.red = uint8_t(*r >> 8);
  s.green = uint8_t(*g >> 8);
  s.blue = uint8_t(*b >> 8);
  auto width = c.read_f64();
  auto count = c.read_u32();
  if (!count) return decode_error(kEndOfStream);
  s.width = *width;
  // The count comes from the data, so no room is reserved for it; a count that is too large ends
  // at the first short read.
  for (uint32_t i = 0; i < *count; ++i) {
    auto kind = c.read_u32();
    auto x = c.read_f64(), y = c.read_f64();
    if (!y) return decode_error(kEndOfStream);
    // Must come before the cast to uint8_t, which would turn 256 into a valid 0.
    if (*kind >= 4) return decode_error("strokes: bad path element type");
    s.elements.push_back({*x, *y, uint8_t(*kind)});
  }
  // These 28 bytes are unused but must be stepped over, or the next stroke would start in the
  // wrong place.
  if (!c.skip(4 + 4 + 8 + 8 + 4)) return decode_error(kEndOfStream);
  return s;
}

}  // namespace

std::string PurError::text() const {
  switch (kind) {
    case PurErrorKind::Io: return "io error: " + detail;
    case PurErrorKind::Sqlite: return "sqlite error: " + detail;
    case PurErrorKind::NotPureRef2:
      return "not a PureRef 2.x file: SQLite payload marker not found (v1.x QDataStream format?)";
    case PurErrorKind::Malformed: return "malformed container: " + detail;
    case PurErrorKind::Decode: return "QDataStream decode error: " + detail;
  }
  return detail;
}

// Compares before moving, so a failed skip changes nothing and pos_ cannot pass the end, where the
// unsigned subtraction in remaining() would wrap.
bool QdsCursor::skip(size_t n) {
  if (remaining() < n) return false;
  pos_ += n;
  return true;
}

std::optional<uint8_t> QdsCursor::read_u8() {
  if (remaining() < 1) return std::nullopt;
  return uint8_t(bytes_[pos_++]);
}

std::optional<uint16_t> QdsCursor::read_u16() {
  if (remaining() < 2) return std::nullopt;
  uint16_t v = uint16_t((uint8_t(bytes_[pos_]) << 8) | uint8_t(bytes_[pos_ + 1]));
  pos_ += 2;
  return v;
}

std::optional<uint32_t> QdsCursor::read_u32() {
  if (remaining() < 4) return std::nullopt;
  uint32_t v = u32_at(bytes_, pos_);
  pos_ += 4;
  return v;
}

std::optional<uint64_t> QdsCursor::read_u64() {
  if (remaining() < 8) return std::nullopt;
  uint64_t v = (uint64_t(u32_at(bytes_, pos_)) << 32) | u32_at(bytes_, pos_ + 4);
  pos_ += 8;
  return v;
}

std::optional<double> QdsCursor::read_f64() {
  auto bits = read_u64();
  if (!bits) return std::nullopt;
  return std::bit_cast<double>(*bits);
}

std::optional<std::optional<std::string>> QdsCursor::read_qstring() {
  size_t start = pos_;
  auto length = read_u32();
  if (!length) return std::nullopt;
  if (*length == kNullLength) return std::optional<std::string>();
  if (remaining() < *length) {
    // Gives the length back too, so that a failed read leaves the cursor where it began.
    pos_ = start;
    return std::nullopt;
  }
  // An odd last byte is part of the length but not of the text.
  std::string text = utf16be_to_utf8(bytes_.substr(pos_, *length & ~1u));
  // Moves by the stored length, odd byte included: length 5 yields two UTF-16 units but advances
  // 5.
  pos_ += *length;
  return std::optional<std::string>(std::move(text));
}

std::optional<QRectF> decode_rectf(std::string_view v) {
  if (!is_builtin(v, 20, 37)) return std::nullopt;
  auto f = floats_after_header(v, 4);
  return QRectF{f[0], f[1], f[2], f[3]};
}

std::optional<QSizeF> decode_sizef(std::string_view v) {
  if (!is_builtin(v, 22, 21)) return std::nullopt;
  auto f = floats_after_header(v, 2);
  // NaN fails both comparisons and so is refused too.
  if (!(f[0] > 0) || !(f[1] > 0)) return std::nullopt;
  return QSizeF{f[0], f[1]};
}

std::optional<QTransform> decode_transform(std::string_view v) {
  if (!is_builtin(v, 80, 77)) return std::nullopt;
  auto f = floats_after_header(v, 9);
  return QTransform{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}

std::optional<PathBounds> decode_painter_path(std::string_view v) {
  if (v.size() < kNameStart || u32_at(v, 0) != kUserType) return std::nullopt;
  if (u32_at(v, kHeaderBytes) == 0) return std::nullopt;
  auto name = user_type_name(v);
  if (!name || name->name != "QPainterPath") return std::nullopt;
  QdsCursor c(v, name->value_start);
  auto count = c.read_u32();
  // Multiplied in 64 bits so that a huge count cannot wrap. Passing this test is what makes the
  // unchecked reads in the loop valid.
  if (!count || *count == 0 || uint64_t(*count) * kElementBytes > c.remaining()) return std::nullopt;
  Extent e;
  for (uint32_t i = 0; i < *count; ++i) {
    // The element type is ignored, so curve control points widen the bounds as well; the box can
    // be larger than the drawn curve.
    c.skip(4);
    double x = *c.read_f64();
    double y = *c.read_f64();
    e.add(x, y);
  }
  // Still infinite when every x was NaN.
  if (!std::isfinite(e.min_x)) return std::nullopt;
  return PathBounds{e.min_x, e.min_y, e.max_x, e.max_y};
}

PurOutcome<std::vector<PurStroke>> decode_strokes(std::string_view v) {
  if (v.size() <= 4) return decode_error(kEndOfStream);
  if (u32_at(v, 0) != kUserType) return decode_error("strokes: not a user-type QVariant");
  // The name length occupies bytes 5 to 8, so nine bytes are needed before it is read.
  if (v.size() <= 8) return decode_error(kEndOfStream);
  uint32_t length = u32_at(v, kHeaderBytes);
  // Tested here because user_type_name gives nothing both for a null name and for one past the
  // end; this reports the latter as a short stream and leaves the null name to the type name
  // error.
  if (length != kNullLength && kNameStart + uint64_t(length) > v.size()) return decode_error(kEndOfStream);
  auto name = user_type_name(v);
  if (!name || name->name != "QList<GraphicsDrawItem::Stroke>") {
    return decode_error("strokes: unexpected QVariant type name");
  }
  QdsCursor c(v, name->value_start);
  auto count = c.read_u32();
  if (!count) return decode_error(kEndOfStream);
  std::vector<PurStroke> strokes;
  // Never more room than the bytes left could fill.
  strokes.reserve(std::min<size_t>(*count, c.remaining() / kMinStrokeBytes));
  for (uint32_t i = 0; i < *count; ++i) {
    auto stroke = read_stroke(c);
    // One bad stroke discards those already decoded.
    if (auto* e = std::get_if<PurError>(&stroke)) return *e;
    strokes.push_back(std::move(std::get<PurStroke>(stroke)));
  }
  return strokes;
}

// Looks only at the name's place and the four bytes at 33 to 36, hence the minimum of 37; neither
// the type id nor the name length is checked.
std::optional<uint32_t> probe_big_rational(std::string_view v) {
  if (v.size() < 37 || v.substr(9, 11) != "BigRational") return std::nullopt;
  return u32_at(v, 33);
}

}  // namespace purefile
