/*
 * Reads integers, slices and tags from a byte string, handing failures back as results that give
 * the offset. The single reads check the remaining length before moving, so a short one leaves the
 * position alone. Array and tag reads are built from them and may fail with part of their input
 * already consumed. The UTF-8 check and repair at the end need no cursor and share utf8_sequence.
 */
#include "clip/byte_cursor.h"

#include <string>

namespace clip {

namespace {

uint32_t be32_at(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Strict: an unpaired surrogate makes the whole string invalid.
bool decode_utf16be(std::string_view units, std::string& out) {
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    uint32_t u = uint32_t(uint8_t(units[i])) << 8 | uint8_t(units[i + 1]);
    // A low surrogate met here has no high one before it, since a valid pair is consumed whole
    // below.
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= units.size()) return false;
      const uint32_t low = uint32_t(uint8_t(units[i + 2])) << 8 | uint8_t(units[i + 3]);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // D834 DD1E gives 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      // Steps over the low surrogate; the loop adds the other two bytes.
      i += 2;
    }
    append_utf8(out, u);
  }
  return true;
}

// Length of the valid UTF-8 sequence at `at`, or 0.
size_t utf8_sequence(std::string_view s, size_t at) {
  const uint8_t c = uint8_t(s[at]);
  if (c < 0x80) return 1;
  size_t len = 0;
  uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
  else return 0;
  if (at + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const uint8_t d = uint8_t(s[at + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (d & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the last code point: E0 80 80 decodes to 0,
  // F4 90 80 80 to 0x110000. Two-byte forms need no test because leads C0 and C1 were refused
  // above.
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return len;
}

}  // namespace

ClipError ByteCursor::end_of_data(uint64_t wanted) const {
  return malformed("unexpected end of data: wanted " + std::to_string(wanted) + " bytes at offset " +
                   std::to_string(position_) + ", " + std::to_string(remaining()) + " left");
}

ClipResult<std::string_view> ByteCursor::take(uint64_t n) {
  // Compared in 64 bits before the casts, so a large `n` is refused rather than cut down to
  // size_t.
  if (n > remaining()) return end_of_data(n);
  const std::string_view slice = bytes_.substr(position_, size_t(n));
  position_ += size_t(n);
  return slice;
}

ClipResult<uint32_t> ByteCursor::read_u32() {
  if (remaining() < 4) return end_of_data(4);
  const uint32_t v = be32_at(bytes_, position_);
  position_ += 4;
  return v;
}

ClipResult<uint32_t> ByteCursor::read_u32_le() {
  if (remaining() < 4) return end_of_data(4);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data() + position_);
  position_ += 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

ClipResult<uint64_t> ByteCursor::read_u64() {
  if (remaining() < 8) return end_of_data(8);
  const uint64_t v = uint64_t(be32_at(bytes_, position_)) << 32 | be32_at(bytes_, position_ + 4);
  position_ += 8;
  return v;
}

ClipResult<std::vector<uint32_t>> ByteCursor::read_u32_array(uint64_t n) {
  // Values are read one by one, so the first short read reports its own position.
  std::vector<uint32_t> values;
  // Room is bounded by the bytes left, not by `n`: with 40 bytes left, at most 10 values are
  // reserved.
  values.reserve(size_t(std::min<uint64_t>(n, remaining() / 4)));
  for (uint64_t i = 0; i < n; ++i) {
    auto v = read_u32();
    if (!v) return v.error();
    values.push_back(*v);
  }
  return values;
}

ClipStatus ByteCursor::expect_tag(std::string_view name) {
  const size_t start = position_;
  auto count = read_u32();
  if (!count) return count.error();
  // The count is in UTF-16 units, two bytes each; widening first keeps 0x80000000 from doubling to
  // 0.
  auto units = take(uint64_t(*count) * 2);
  if (!units) return units.error();
  std::string text;
  if (!decode_utf16be(*units, text)) return malformed("invalid UTF-16 string");
  // The tag is already consumed at this point, so a mismatch leaves the cursor behind it; `start`
  // keeps the offset for the message.
  if (text != name) {
    return malformed("expected tag " + std::string(name) + " at offset " + std::to_string(start) + ", found " + text);
  }
  return done();
}

bool ByteCursor::peek_u32(size_t ahead, uint32_t& value) const {
  // Two steps, because ahead + 4 could wrap for a huge `ahead`. `value` is untouched on false.
  if (remaining() < ahead || remaining() - ahead < 4) return false;
  value = be32_at(bytes_, position_ + ahead);
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = utf8_sequence(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = utf8_sequence(bytes, i);
    // Replaces one byte at a time, so a broken sequence can give several marks: E2 82 41 becomes
    // two U+FFFD and 'A'.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace clip
