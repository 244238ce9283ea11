/*
 * Converts the board's two text encodings into well-formed UTF-8. The strict step decoder is
 * next_utf8: is_valid_utf8 stops at its first failure, while lossy_utf8 writes U+FFFD for it and
 * carries on from the index it left. utf16be_to_utf8 pairs surrogates itself and shares
 * append_utf8 for its output. Nothing is kept between calls except the caller's index.
 */
#include "pur_utf8.h"

namespace purefile {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The range the second byte must fall in after a lead byte (the rules that
// keep out overlong forms, surrogates and code points past U+10FFFF).
bool second_byte_fits(unsigned char lead, unsigned char b) {
  if (lead == 0xE0) return b >= 0xA0 && b <= 0xBF;
  if (lead == 0xED) return b >= 0x80 && b <= 0x9F;
  if (lead == 0xF0) return b >= 0x90 && b <= 0xBF;
  if (lead == 0xF4) return b >= 0x80 && b <= 0x8F;
  return is_continuation(b);
}

}  // namespace

// Reads s[i] unchecked, so `i` must be below s.size(). The index moves at least one byte even on
// failure, which is what lets the callers' loops end.
std::optional<char32_t> next_utf8(std::string_view s, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  ++i;
  if (lead < 0x80) return lead;
  size_t extra;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (size_t k = 0; k < extra; ++k) {
    if (i >= s.size()) return std::nullopt;
    unsigned char b = static_cast<unsigned char>(s[i]);
    bool fits = k == 0 ? second_byte_fits(lead, b) : is_continuation(b);
    // The byte that did not fit stays unread, since it may start the next character: E2 82 41
    // gives one failure with `i` at 41, then 'A'.
    if (!fits) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

// Does not check `cp`; callers keep surrogates and values above 0x10FFFF out.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (!next_utf8(s, i)) return false;
  }
  return true;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto cp = next_utf8(s, i);
    append_utf8(out, cp ? *cp : kReplacement);
  }
  return out;
}

std::string utf16be_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // An odd last byte makes no unit and is dropped.
  size_t units = bytes.size() / 2;
  auto unit = [&](size_t k) {
    return char32_t((static_cast<unsigned char>(bytes[2 * k]) << 8) |
                    static_cast<unsigned char>(bytes[2 * k + 1]));
  };
  for (size_t k = 0; k < units; ++k) {
    char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

}  // namespace purefile
