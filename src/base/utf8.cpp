/*
 * Checks, repairs and converts UTF-8, and trims white space from it. The functions that read UTF-8
 * walk it with utf8_sequence_length, taking 0 as an ill-formed byte to replace or stop at and any
 * other answer as the size of the character to step over. Code points are put together by
 * decode_at and written by append_utf8, neither of which checks its input, so their callers must
 * do so first.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

#include "base/path_codec.h"

namespace bm {

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // Runs of ASCII eight bytes at a time: most text is mostly ASCII, and
    // search checks whole files.
    uint64_t word = 0;
    // The mask picks the top bit of every byte, so zero means eight ASCII bytes, whatever the byte
    // order. memcpy is used because the position need not be aligned for a 64-bit read.
    while (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) {
      i += 8;
    }
    if (i == bytes.size()) break;
    // Reached by ASCII bytes that share a word with a non-ASCII one, and by a tail shorter than
    // eight bytes.
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = utf8_sequence_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8_sequence_length(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is given up, since the next one may begin a good sequence.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The limits are what 7, 11 and 16 bits can hold. U+20AC takes the third form: E2, 82, AC.
// Surrogates and values above U+10FFFF are not refused here.
void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    bool high = u >= 0xD800 && u <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else {
      // A surrogate without its partner is replaced alone; the unit after it is still read in its
      // own right.
      append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }
  return out;
}

}  // namespace bm

namespace bm {

bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

namespace {

// `n` must be the non-zero length found for position `i`; the bytes are read without a check
// against the end.
uint32_t decode_at(std::string_view s, size_t i, size_t n) {
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i + k])); };
  if (n == 1) return b(0);
  if (n == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (n == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

}  // namespace

std::u16string utf16_lossy(std::string_view bytes) {
  std::u16string out;
  // Enough for the whole result: no character takes more UTF-16 units than it had bytes.
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8_sequence_length(bytes, i);
    uint32_t c = n == 0 ? 0xFFFD : decode_at(bytes, i, n);
    i += n == 0 ? 1 : n;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The answer is a view into `text`, so it lasts only as long as the caller's bytes. Text that is
// all white space gives an empty view.
std::string_view trim_space(std::string_view text) {
  // From the front: step over whole white-space characters.
  size_t start = 0;
  while (start < text.size()) {
    size_t n = utf8_sequence_length(text, start);
    if (n == 0 || !is_white_space(decode_at(text, start, n))) break;
    start += n;
  }
  // From the back: find the start of the last character, test it.
  size_t end = text.size();
  while (end > start) {
    // Steps back over continuation bytes, at most three, as a character has no more than four
    // bytes.
    size_t lead = end - 1;
    while (lead > start && (static_cast<uint8_t>(text[lead]) & 0xC0) == 0x80 && end - lead < 4) --lead;
    size_t n = utf8_sequence_length(text, lead);
    // The character must end exactly at `end`. With "a" and a stray 0x80 the step back reaches
    // "a", whose length 1 is not 2, so trimming stops and the stray byte stays. The test also
    // keeps a length of 0 away from decode_at.
    if (n != end - lead || !is_white_space(decode_at(text, lead, n))) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

}  // namespace bm
