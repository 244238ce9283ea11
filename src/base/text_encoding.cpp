/*
 * Converts between bytes in four encodings and UTF-8. Each decoder is a small state machine that
 * collects its text in an Output, writes U+FFFD for malformed input and notes that it did so. The
 * encoders go the other way by first turning the UTF-8 into code points, which also passes through
 * the UTF-8 decoder, so malformed input reaches them as U+FFFD. A byte-order mark, where the
 * caller asks for it to be honoured, picks the decoder and is cut off before decoding. The EUC-KR
 * pair shares one index, read directly when decoding and through a reverse table when encoding.
 */
#include "base/text_encoding.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/text_case.h"
#include "base/utf8.h"

namespace bm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The index of the Encoding Standard: pointer -> code point, 0 for none.
constexpr uint16_t kEucKrIndex[] = {
#include "euc_kr_index.inc"
};
constexpr size_t kEucKrPointers = sizeof(kEucKrIndex) / sizeof(kEucKrIndex[0]);
// 126 lead bytes (0x81–0xFE) times 190 trail bytes (0x41–0xFE). The decoder indexes the table
// without a bounds check and relies on this size.
static_assert(kEucKrPointers == 126 * 190);

struct Output {
  Decoded decoded;
  void emit(char32_t c) { append_utf8(decoded.text, c); }
  void error() {
    append_utf8(decoded.text, kReplacement);
    decoded.had_errors = true;
  }
};

uint8_t byte_at(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

Decoded decode_utf8(std::string_view bytes) {
  Output out;
  out.decoded.text.reserve(bytes.size());
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  // The range allowed for the next continuation byte. It is narrowed only after four lead bytes:
  // E0 and F0 to refuse overlong forms, ED to refuse surrogates, F4 to refuse values above
  // U+10FFFF.
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b = byte_at(bytes, i);
    if (needed == 0) {
      ++i;
      if (b <= 0x7F) {
        out.emit(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        code_point = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code_point = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = b & 0x07;
      } else {
        out.error();
      }
      continue;
    }
    // `i` is not advanced here, so the offending byte is read again as a possible start: E2 82 41
    // gives one U+FFFD and then "A".
    if (b < lower || b > upper) {
      // The byte starts over; the sequence so far is one error.
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.error();
      continue;
    }
    ++i;
    // The narrowed range holds for the first continuation byte only; later ones may be anything
    // from 80 to BF.
    lower = 0x80;
    upper = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (b & 0x3F);
    if (++seen == needed) {
      out.emit(code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  // Input that ends inside a sequence counts as one error, however many of its bytes were there.
  if (needed != 0) out.error();
  return std::move(out.decoded);
}

Decoded decode_utf16(std::string_view bytes, bool big_endian) {
  Output out;
  out.decoded.text.reserve(bytes.size());
  std::optional<char16_t> lead_surrogate;
  size_t i = 0;
  // Stops before an odd final byte, which leaves `i` below the size for the check after the loop.
  for (; i + 1 < bytes.size(); i += 2) {
    uint8_t first = byte_at(bytes, i);
    uint8_t second = byte_at(bytes, i + 1);
    char16_t unit = big_endian ? (first << 8 | second) : (second << 8 | first);
    if (lead_surrogate) {
      char16_t lead = *lead_surrogate;
      lead_surrogate.reset();
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // Ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        out.emit(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      out.error();  // the unit itself is read again below
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out.error();
    } else {
      out.emit(unit);
    }
  }
  // An odd final byte or a lead surrogate left open: one error.
  if (i < bytes.size() || lead_surrogate) out.error();
  return std::move(out.decoded);
}

bool is_ascii(uint8_t b) { return b < 0x80; }

Decoded decode_euc_kr(std::string_view bytes) {
  Output out;
  out.decoded.text.reserve(bytes.size());
  uint8_t lead = 0;
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b = byte_at(bytes, i);
    if (lead != 0) {
      uint8_t l = lead;
      lead = 0;
      uint16_t code_point = 0;
      // The pointer counts rows of 190: B0 A1 gives 47 * 190 + 96 = 9026. A trail byte out of
      // range and a pointer without a character both leave 0 and share the error path below.
      if (b >= 0x41 && b <= 0xFE) code_point = kEucKrIndex[(l - 0x81) * 190 + (b - 0x41)];
      if (code_point != 0) {
        out.emit(code_point);
        ++i;
        continue;
      }
      out.error();
      if (!is_ascii(b)) ++i;  // an ASCII trail byte is read again on its own
      continue;
    }
    ++i;
    // 0x80 and 0xFF can neither stand alone nor lead a pair, so each is an error by itself.
    if (is_ascii(b)) out.emit(b);
    else if (b >= 0x81 && b <= 0xFE) lead = b;
    else out.error();
  }
  if (lead != 0) out.error();
  return std::move(out.decoded);
}

std::string encode_utf16(std::string_view utf8, bool big_endian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto unit = [&out, big_endian](char16_t u) {
    char low = static_cast<char>(u & 0xFF);
    char high = static_cast<char>(u >> 8);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (char32_t c : code_points(utf8)) {
    if (c < 0x10000) {
      unit(static_cast<char16_t>(c));
    } else {
      // The reverse of the decoder's sum: 0x1F600 leaves 0xF600, whose upper bits give D83D and
      // lower ten bits DE00.
      c -= 0x10000;
      unit(static_cast<char16_t>(0xD800 + (c >> 10)));
      unit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

// Code point -> pointer + 1 (0: not in the index); the first pointer wins.
const std::array<uint16_t, 0x10000>& euc_kr_pointers() {
  // Built on the first call, under the language's guard for static locals, and only read
  // afterwards. The array takes 128 KB, so it is filled on the heap and not on the stack.
  static const auto table = [] {
    auto t = std::make_unique<std::array<uint16_t, 0x10000>>();
    t->fill(0);
    for (size_t pointer = 0; pointer < kEucKrPointers; ++pointer) {
      uint16_t c = kEucKrIndex[pointer];
      // Stored plus one so that pointer 0 can be told from "not in the index"; the largest value,
      // 23940, fits 16 bits.
      if (c != 0 && (*t)[c] == 0) (*t)[c] = static_cast<uint16_t>(pointer + 1);
    }
    return t;
  }();
  return *table;
}

// The range test also keeps the lookup inside the array: code points from U+10000 up count as not
// in the index.
uint16_t euc_kr_entry(char32_t c) { return c < 0x10000 ? euc_kr_pointers()[c] : 0; }

std::string encode_euc_kr(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : code_points(utf8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    uint16_t entry = euc_kr_entry(c);
    if (entry == 0) {
      // U+1F600, for example, is written as "&#128512;".
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
      continue;
    }
    uint16_t pointer = entry - 1;
    // Undoes the decoder's formula: 9026 / 190 = 47 gives B0, and the remainder 96 gives A1.
    out += static_cast<char>(pointer / 190 + 0x81);
    out += static_cast<char>(pointer % 190 + 0x41);
  }
  return out;
}

bool starts_with_bytes(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

// Decoding first makes the text well-formed, so the loop can take each length from the lead byte
// and read the following bytes without checking them or the end of the string.
std::u32string code_points(std::string_view utf8) {
  Decoded decoded = decode_utf8(utf8);
  const std::string& s = decoded.text;
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint8_t b = byte_at(s, i);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (byte_at(s, i + k) & 0x3F);
    out += c;
    i += 1 + extra;
  }
  return out;
}

std::string utf8_of(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) append_utf8(out, c);
  return out;
}

TextEncoding encoding_for_label(std::string_view label) {
  // Unicode lower-casing accepts more than ASCII would: the Kelvin sign U+212A becomes "k", so a
  // label spelled with it still selects EUC-KR.
  std::string lower = lower_full(label);
  if (lower == "utf-16le") return TextEncoding::Utf16Le;
  if (lower == "utf-16be") return TextEncoding::Utf16Be;
  if (lower == "euc-kr") return TextEncoding::EucKr;
  return TextEncoding::Utf8;
}

Decoded decode_text(TextEncoding encoding, std::string_view bytes) {
  switch (encoding) {
    case TextEncoding::Utf16Le: return decode_utf16(bytes, false);
    case TextEncoding::Utf16Be: return decode_utf16(bytes, true);
    case TextEncoding::EucKr: return decode_euc_kr(bytes);
    case TextEncoding::Utf8: break;
  }
  return decode_utf8(bytes);
}

std::optional<TextEncoding> bom_encoding(std::string_view bytes) {
  // No mark is the start of another, so the order of these tests does not matter.
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return TextEncoding::Utf8;
  if (starts_with_bytes(bytes, "\xFF\xFE")) return TextEncoding::Utf16Le;
  if (starts_with_bytes(bytes, "\xFE\xFF")) return TextEncoding::Utf16Be;
  return std::nullopt;
}

Decoded decode_with_bom(TextEncoding requested, std::string_view bytes) {
  std::optional<TextEncoding> marked = bom_encoding(bytes);
  if (!marked) return decode_text(requested, bytes);
  // Only one mark is cut off; a second one directly behind it stays in the text as U+FEFF.
  return decode_text(*marked, bytes.substr(*marked == TextEncoding::Utf8 ? 3 : 2));
}

std::u32string unencodable_chars(TextEncoding encoding, std::string_view utf8) {
  std::u32string out;
  if (encoding != TextEncoding::EucKr) return out;  // the UTF forms hold every code point
  for (char32_t c : code_points(utf8)) {
    // The search through `out` keeps each character once and in order; its cost grows with the
    // number of different characters found.
    if (c >= 0x80 && euc_kr_entry(c) == 0 && out.find(c) == std::u32string::npos) out += c;
  }
  return out;
}

std::string encode_text(TextEncoding encoding, std::string_view utf8) {
  switch (encoding) {
    case TextEncoding::Utf16Le: return encode_utf16(utf8, false);
    case TextEncoding::Utf16Be: return encode_utf16(utf8, true);
    case TextEncoding::EucKr: return encode_euc_kr(utf8);
    case TextEncoding::Utf8: break;
  }
  // Copied byte for byte: unlike the other encodings, malformed input is not replaced here.
  return std::string(utf8);
}

}  // namespace bm
