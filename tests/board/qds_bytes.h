#pragma once
// Builds QDataStream bytes for the decoder tests: big-endian numbers and the
// QVariant framings a board stores.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace bm::test {

class QdsBytes {
 public:
  QdsBytes& u8(uint8_t v) {
    bytes_ += static_cast<char>(v);
    return *this;
  }
  QdsBytes& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  QdsBytes& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  QdsBytes& u64(uint64_t v) { return u32(uint32_t(v >> 32)).u32(uint32_t(v)); }
  QdsBytes& f64(double v) { return u64(std::bit_cast<uint64_t>(v)); }
  QdsBytes& raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  // A QVariant header: type id and null flag.
  QdsBytes& variant(uint32_t type, bool null = false) { return u32(type).u8(null ? 1 : 0); }
  // A user-type QVariant header with its zero-ended name.
  QdsBytes& user(const std::string& name, bool null = false) {
    return variant(1024, null).u32(uint32_t(name.size() + 1)).raw(name).u8(0);
  }
  QdsBytes& element(uint32_t kind, double x, double y) { return u32(kind).f64(x).f64(y); }
  // One stroke: QColor (argb as 16-bit), pen width, path, and its tail.
  QdsBytes& stroke(uint16_t a, uint16_t r, uint16_t g, uint16_t b, double width,
                   const std::vector<std::tuple<uint32_t, double, double>>& points) {
    u8(0).u8(1).u16(a).u16(r).u16(g).u16(b).u16(0).f64(width).u32(uint32_t(points.size()));
    for (auto [k, x, y] : points) element(k, x, y);
    return u32(0).u32(1).f64(0).f64(0).u32(0);
  }
  const std::string& str() const { return bytes_; }
  operator std::string() const { return bytes_; }
  operator std::string_view() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace bm::test
