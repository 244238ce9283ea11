// The path codec: every byte string survives bytes -> text -> bytes, the text
// is always well-formed UTF-8, and well-formed text outside the escape range
// is left as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/path_codec.h"

namespace bm {
namespace {

// The escape code point of one byte, U+10FF80 + (byte - 0x80), in UTF-8.
std::string esc(unsigned char byte) {
  // For 0xE9 this is 0x10FF80 + 0x69 = U+10FFE9, which the shifts below split into F4 8F BF A9.
  // The byte must be 0x80 or above; a smaller one would land before the escape range.
  char32_t cp = kEscapeFirst + (byte - 0x80);
  return {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
}

bool is_well_formed(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // A length of 0 means that no well-formed sequence starts at i. It has to end the loop, which
    // would otherwise stay at the same place for ever.
    size_t n = utf8_sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

struct Case {
  const char* what;
  // The name as it is on disk, which need not be UTF-8.
  std::string bytes;
  std::string text;  // what the page receives
};

const std::vector<Case>& cases() {
  // A broken sequence is escaped one byte at a time, and reading resumes at the very next byte: in
  // C3 C3 A9 the first C3 is escaped and C3 A9 stays a character. A well-formed escape code point
  // is escaped too, because U+10FFE9 left as it is would decode to the single byte E9. Strings
  // holding a NUL are given a length, as a plain literal would end there.
  static const std::vector<Case> table = {
      {"empty", "", ""},
      {"ASCII", "/home/user/notes.txt", "/home/user/notes.txt"},
      {"control characters and NUL", std::string("a\x01\x7F\0b", 5), std::string("a\x01\x7F\0b", 5)},
      {"two-byte UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"three-byte UTF-8 (Korean)", "\xED\x95\x9C\xEA\xB8\x80", "\xED\x95\x9C\xEA\xB8\x80"},
      {"four-byte UTF-8 (emoji)", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"U+FFFD itself", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"last code point before the escapes, U+10FF7F", "\xF4\x8F\xBD\xBF", "\xF4\x8F\xBD\xBF"},
      {"Latin-1 name", "caf\xE9.txt", "caf" + esc(0xE9) + ".txt"},
      {"lone continuation byte 0x80", "\x80", esc(0x80)},
      {"lone continuation byte 0xBF", "\xBF", esc(0xBF)},
      {"C0 lead (always overlong)", "\xC0\xAF", esc(0xC0) + esc(0xAF)},
      {"C1 lead (always overlong)", "\xC1\x81", esc(0xC1) + esc(0x81)},
      {"overlong three-byte slash", "\xE0\x80\xAF", esc(0xE0) + esc(0x80) + esc(0xAF)},
      {"overlong four-byte slash", "\xF0\x80\x80\xAF", esc(0xF0) + esc(0x80) + esc(0x80) + esc(0xAF)},
      {"surrogate U+D800 in UTF-8", "\xED\xA0\x80", esc(0xED) + esc(0xA0) + esc(0x80)},
      {"surrogate U+DFFF in UTF-8", "\xED\xBF\xBF", esc(0xED) + esc(0xBF) + esc(0xBF)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", esc(0xF4) + esc(0x90) + esc(0x80) + esc(0x80)},
      {"lead F5", "\xF5\x80\x80\x80", esc(0xF5) + esc(0x80) + esc(0x80) + esc(0x80)},
      {"lead F8 (five-byte form)", "\xF8\x88\x80\x80\x80",
       esc(0xF8) + esc(0x88) + esc(0x80) + esc(0x80) + esc(0x80)},
      {"lead FC (six-byte form)", "\xFC", esc(0xFC)},
      {"bytes FE and FF", "\xFE\xFF", esc(0xFE) + esc(0xFF)},
      {"two-byte lead at the end", "x\xC3", "x" + esc(0xC3)},
      {"three-byte sequence cut short", "cut \xE2\x82", "cut " + esc(0xE2) + esc(0x82)},
      {"four-byte sequence cut short", "\xF0\x9F\x98", esc(0xF0) + esc(0x9F) + esc(0x98)},
      {"lead followed by ASCII", "\xE2\x82x", esc(0xE2) + esc(0x82) + "x"},
      {"lead followed by a new lead", "\xC3\xC3\xA9", esc(0xC3) + "\xC3\xA9"},
      {"escape code point U+10FF80 as bytes", "\xF4\x8F\xBE\x80",
       esc(0xF4) + esc(0x8F) + esc(0xBE) + esc(0x80)},
      {"escape code point U+10FFFF as bytes", "\xF4\x8F\xBF\xBF",
       esc(0xF4) + esc(0x8F) + esc(0xBF) + esc(0xBF)},
      {"escape code point U+10FFE9 beside the byte it stands for", "\xF4\x8F\xBF\xA9\xE9",
       esc(0xF4) + esc(0x8F) + esc(0xBF) + esc(0xA9) + esc(0xE9)},
      {"escape sequence cut short", "\xF4\x8F\xBE", esc(0xF4) + esc(0x8F) + esc(0xBE)},
      {"mixed path", "/d/\xED\x95\x9C/caf\xE9/\xFF.bin", "/d/\xED\x95\x9C/caf" + esc(0xE9) + "/" + esc(0xFF) + ".bin"},
  };
  return table;
}

TEST(PathCodec, EncodesEachCaseAndDecodesItBackExactly) {
  for (const auto& c : cases()) {
    // Adds the row's name to each failure inside this round.
    SCOPED_TRACE(c.what);
    std::string text = encode_path(c.bytes);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(is_well_formed(text));
    // Without this check two different names could share one text and nobody would notice.
    EXPECT_EQ(decode_path(text), c.bytes);
  }
}

// Covers 256 single bytes and 256 * 128 = 32768 pairs. The checks are ASSERTs so that a broken
// codec stops at the first bad value and does not print thousands.
TEST(PathCodec, EveryByteAndEveryPairRoundTrips) {
  for (int a = 0; a < 256; ++a) {
    std::string one(1, static_cast<char>(a));
    ASSERT_EQ(decode_path(encode_path(one)), one) << a;
    // The second byte starts at 0x80 because an ASCII byte cannot continue a sequence; it stands
    // for itself whatever comes before it.
    for (int b = 0x80; b < 256; ++b) {
      std::string two = {static_cast<char>(a), static_cast<char>(b)};
      std::string text = encode_path(two);
      ASSERT_TRUE(is_well_formed(text)) << a << " " << b;
      ASSERT_EQ(decode_path(text), two) << a << " " << b;
    }
  }
}

TEST(PathCodec, EveryEscapeCodePointRoundTripsAsBytes) {
  for (char32_t cp = kEscapeFirst; cp <= kEscapeLast; ++cp) {
    // Turns the code point back into the byte it stands for, so esc() yields the UTF-8 form of cp
    // itself: U+10FF80 gives 0x80, U+10FFFF gives 0xFF.
    std::string bytes = esc(static_cast<unsigned char>(cp - kEscapeFirst + 0x80));
    // The four bytes of bytes are all 0x80 or above, so each becomes a four-byte escape and the
    // text is 16 bytes long.
    std::string text = encode_path(bytes);
    ASSERT_NE(text, bytes);  // carried byte by byte, not as itself
    ASSERT_EQ(decode_path(text), bytes);
  }
}

// The edges are U+0080 and U+07FF, U+0800 and U+FFFF, U+E000 just after the surrogates, U+10000,
// and U+10FF7F just before the escapes.
TEST(PathCodec, LeavesWellFormedTextOutsideTheEscapesUnchanged) {
  // One code point from each length class and the edges of the ranges.
  const std::vector<std::string> texts = {
      "plain", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF", "\xEE\x80\x80",
      "\xF0\x90\x80\x80", "\xF3\xBF\xBF\xBF", "\xF4\x80\x80\x80", "\xF4\x8F\xBD\xBF",
      "\xEC\x9D\xB4\xEB\xA6\x84 (2).txt"};
  for (const auto& t : texts) {
    EXPECT_EQ(encode_path(t), t);
    // Decoding is tried on the plain text as well, since a path may come in that was never
    // encoded.
    EXPECT_EQ(decode_path(t), t);
  }
}

TEST(PathCodec, DecodesAListOfPaths) {
  // The order of the list is kept, and a path without escapes passes through unchanged.
  EXPECT_EQ(decode_paths({"/a/caf" + esc(0xE9), "/b"}), (std::vector<std::string>{"/a/caf\xE9", "/b"}));
}

}  // namespace
}  // namespace bm
