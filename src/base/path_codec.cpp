/*
 * Turns arbitrary bytes into well-formed UTF-8 and back without loss. encode_path steps through
 * the input by utf8_sequence_length, copies well-formed sequences and escapes the rest;
 * decode_path replaces each four-byte escape with the byte it carries. Since encode_path also
 * escapes input that already looks like an escape, every escape in its output is one it wrote.
 */
#include "base/path_codec.h"

#include <cstdint>

namespace bm {
namespace {

uint8_t byte_at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

// False past the end, so a sequence cut short by the end of the text counts as ill-formed.
bool is_continuation(std::string_view s, size_t i) { return i < s.size() && (byte_at(s, i) & 0xC0) == 0x80; }

// Escape code points are U+10FF80-U+10FFFF: F4 8F BE 80-BF and F4 8F BF 80-BF.
bool is_escape_at(std::string_view s, size_t i) {
  // The length test must come first, because byte_at checks no bounds.
  return i + 3 < s.size() && byte_at(s, i) == 0xF4 && byte_at(s, i + 1) == 0x8F &&
         (byte_at(s, i + 2) == 0xBE || byte_at(s, i + 2) == 0xBF) && is_continuation(s, i + 3);
}

void append_escape(std::string& out, uint8_t byte) {
  // U+10FF00 + byte, written out in UTF-8.
  out.push_back(static_cast<char>(0xF4));
  out.push_back(static_cast<char>(0x8F));
  // Holds only for bytes from 0x80 up, the only ones encode_path passes: 0x80 becomes F4 8F BE 80
  // and 0xFF becomes F4 8F BF BF.
  out.push_back(static_cast<char>(byte < 0xC0 ? 0xBE : 0xBF));
  out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
}

// The caller has already checked is_escape_at for this position.
uint8_t escaped_byte(std::string_view s, size_t i) {
  return static_cast<uint8_t>((byte_at(s, i + 2) == 0xBE ? 0x80 : 0xC0) | (byte_at(s, i + 3) & 0x3F));
}

}  // namespace

size_t utf8_sequence_length(std::string_view s, size_t i) {
  uint8_t b = byte_at(s, i);
  if (b < 0x80) return 1;
  // C0 and C1 could only start overlong forms, so they fall through to 0, as does a continuation
  // byte with no lead.
  if (b >= 0xC2 && b <= 0xDF) return is_continuation(s, i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!is_continuation(s, i + 1) || !is_continuation(s, i + 2)) return 0;
    uint8_t b1 = byte_at(s, i + 1);
    if (b == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b == 0xED && b1 > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!is_continuation(s, i + 1) || !is_continuation(s, i + 2) || !is_continuation(s, i + 3)) return 0;
    uint8_t b1 = byte_at(s, i + 1);
    if (b == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b == 0xF4 && b1 > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

std::string encode_path(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8_sequence_length(bytes, i);
    if (n == 0 || is_escape_at(bytes, i)) {
      // An ill-formed byte, or the whole of a sequence that would read back
      // as escapes: each byte escaped on its own.
      size_t count = n == 0 ? 1 : n;
      for (size_t k = 0; k < count; ++k) append_escape(out, byte_at(bytes, i + k));
      // After an ill-formed byte only that byte is skipped, so the next one gets its own chance:
      // E9 followed by "a" gives F4 8F BF A9 and a plain "a".
      i += count;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string decode_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (is_escape_at(text, i)) {
      out.push_back(static_cast<char>(escaped_byte(text, i)));
      i += 4;
    } else {
      // Copying single bytes cannot land on a false escape inside another sequence, since F4 is
      // never a continuation byte.
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

std::vector<std::string> decode_paths(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& text : texts) out.push_back(decode_path(text));
  return out;
}

}  // namespace bm
