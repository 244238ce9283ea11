#pragma once
// The Qt values a PureRef board keeps in its database columns, serialised
// with QDataStream (big-endian): rectangles, sizes, transforms, painter
// paths and the pen strokes of drawings. Every decoder takes the column's
// bytes and gives a value or nothing; only the stroke decoder says why.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace purefile {

enum class PurErrorKind { Io, Sqlite, NotPureRef2, Malformed, Decode };

struct PurError {
  PurErrorKind kind = PurErrorKind::Decode;
  std::string detail;  // the system's, the library's or our own message

  std::string text() const;
};

// A value or the error that kept it from being read.
template <class T>
using PurOutcome = std::variant<T, PurError>;

inline constexpr const char* kEndOfStream = "unexpected end of stream";

struct QRectF {
  double x = 0, y = 0, width = 0, height = 0;
};
struct QSizeF {
  double width = 0, height = 0;
};
// Qt's meaning: (x, y) maps to (m11·x + m21·y + m31, m12·x + m22·y + m32).
struct QTransform {
  double m11 = 1, m12 = 0, m13 = 0, m21 = 0, m22 = 1, m23 = 0, m31 = 0, m32 = 0, m33 = 1;
};
struct PathBounds {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};
// Qt's element kinds: 0 move-to, 1 line-to, 2 curve-to, 3 curve-to data.
struct PathElement {
  double x = 0, y = 0;
  uint8_t kind = 0;
};
struct PurStroke {
  uint8_t alpha = 0, red = 0, green = 0, blue = 0;
  double width = 0;
  std::vector<PathElement> elements;
};

// A big-endian reader over bytes it does not own. Every read advances past
// what it took, or gives nothing (and stays put) when too few bytes remain.
class QdsCursor {
 public:
  explicit QdsCursor(std::string_view bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {}

  std::optional<uint8_t> read_u8();
  std::optional<uint16_t> read_u16();
  std::optional<uint32_t> read_u32();
  std::optional<uint64_t> read_u64();
  std::optional<double> read_f64();
  // A QString: the outer optional is the read, the inner one empty for the
  // null string.
  std::optional<std::optional<std::string>> read_qstring();
  bool skip(size_t n);

  size_t position() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  size_t pos_;
};

std::optional<QRectF> decode_rectf(std::string_view value);
std::optional<QSizeF> decode_sizef(std::string_view value);
std::optional<QTransform> decode_transform(std::string_view value);
std::optional<PathBounds> decode_painter_path(std::string_view value);
PurOutcome<std::vector<PurStroke>> decode_strokes(std::string_view value);
std::optional<uint32_t> probe_big_rational(std::string_view value);

}  // namespace purefile
