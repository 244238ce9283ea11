// The decoders and encoders of the text commands, case by case.
#include <gtest/gtest.h>

#include <string>

#include "base/text_encoding.h"

namespace bm::fsops {
namespace {

// Runs decode_text, decode_with_bom, encoding_for_label and encode_text through tables that pair
// an input with its exact expected result. Decoded text is held as UTF-8, and kFFFD, the UTF-8
// form of U+FFFD, marks malformed input, so the tables also fix how many errors a bad sequence
// counts as. The last test joins both directions by decoding EUC-KR pairs and encoding the result
// back.
const std::string kFFFD = "\xEF\xBF\xBD";

// Takes numbers so that zero bytes survive: bytes({0x41, 0}) has size 2, while a plain literal
// turned into a std::string ends at its first zero.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

// The number of replacement characters shows where decoding resumes. A cut E2 82 is one error, but
// C0 cannot start a sequence, so C0 AF gives two. In EUC-KR an ASCII trail byte is handed back, so
// 81 20 becomes U+FFFD and a space, while the unmapped C9 A1 is consumed whole as one error.
TEST(TextDecoding, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    const char* what;
    TextEncoding encoding;
    // In the UTF-16LE cases 3D D8 00 DE are the units D83D DE00, which combine to 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, or F0 9F 98 80 in UTF-8.
    std::string input;
    std::string text;
    bool errors;
  } cases[] = {
      {"utf-8 plain", TextEncoding::Utf8, "a\xC3\xA9", "a\xC3\xA9", false},
      {"utf-8 cut 3-byte sequence is one error", TextEncoding::Utf8, "\xE2\x82", kFFFD, true},
      {"utf-8 cut sequence then ascii", TextEncoding::Utf8, "\xE2\x82x", kFFFD + "x", true},
      {"utf-8 stray continuation", TextEncoding::Utf8, "\x80\x80", kFFFD + kFFFD, true},
      {"utf-8 overlong", TextEncoding::Utf8, "\xC0\xAF", kFFFD + kFFFD, true},
      {"utf-8 surrogate", TextEncoding::Utf8, "\xED\xA0\x80", kFFFD + kFFFD + kFFFD, true},
      {"utf-8 bom is kept", TextEncoding::Utf8, "\xEF\xBB\xBFx", "\xEF\xBB\xBFx", false},
      {"utf-16le pair", TextEncoding::Utf16Le, bytes({0x41, 0, 0x3D, 0xD8, 0x00, 0xDE}),
       "A\xF0\x9F\x98\x80", false},
      {"utf-16be", TextEncoding::Utf16Be, bytes({0, 0x41, 0xAC, 0x00}), "A\xEA\xB0\x80", false},
      {"utf-16le odd trailing byte", TextEncoding::Utf16Le, bytes({0x41, 0, 0x42}), "A" + kFFFD, true},
      {"utf-16le unpaired high then ascii", TextEncoding::Utf16Le, bytes({0x3D, 0xD8, 0x41, 0}),
       kFFFD + "A", true},
      {"utf-16le lone low surrogate", TextEncoding::Utf16Le, bytes({0x00, 0xDE, 0x41, 0}),
       kFFFD + "A", true},
      {"utf-16le high at the end", TextEncoding::Utf16Le, bytes({0x3D, 0xD8}), kFFFD, true},
      {"utf-16le high and odd byte: one error", TextEncoding::Utf16Le, bytes({0x3D, 0xD8, 0x41}),
       kFFFD, true},
      {"utf-16le two highs", TextEncoding::Utf16Le, bytes({0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}),
       kFFFD + "\xF0\x9F\x98\x80", true},
      {"euc-kr pair", TextEncoding::EucKr, bytes({0xB0, 0xA1, 0x41}), "\xEA\xB0\x80" "A", false},
      {"euc-kr extended pair", TextEncoding::EucKr, bytes({0x81, 0x41}), "\xEA\xB0\x82", false},
      {"euc-kr euro", TextEncoding::EucKr, bytes({0xA2, 0xE6}), "\xE2\x82\xAC", false},
      {"euc-kr ascii trail byte is kept", TextEncoding::EucKr, bytes({0x81, 0x20}), kFFFD + " ", true},
      {"euc-kr unmapped pair", TextEncoding::EucKr, bytes({0xC9, 0xA1}), kFFFD, true},
      {"euc-kr lead at the end", TextEncoding::EucKr, bytes({0x41, 0xB0}), "A" + kFFFD, true},
      {"euc-kr byte 0x80", TextEncoding::EucKr, bytes({0x80}), kFFFD, true},
  };
  for (const auto& c : cases) {
    Decoded d = decode_text(c.encoding, c.input);
    EXPECT_EQ(d.text, c.text) << c.what;
    EXPECT_EQ(d.had_errors, c.errors) << c.what;
  }
}

// Unlike decode_text, which keeps a UTF-8 mark as text, decode_with_bom removes one leading mark
// and lets it replace the requested encoding. A lone FF is too short to be the mark FF FE, so it
// is decoded as the requested UTF-8 and fails.
TEST(TextDecoding, ByteOrderMarkOverridesTheLabel) {
  struct Case {
    const char* what;
    TextEncoding requested;
    std::string input;
    std::string text;
  } cases[] = {
      {"utf-8 mark under euc-kr", TextEncoding::EucKr, "\xEF\xBB\xBF\xC3\xA9", "\xC3\xA9"},
      {"utf-16le mark under utf-8", TextEncoding::Utf8, bytes({0xFF, 0xFE, 0x41, 0}), "A"},
      {"utf-16be mark alone", TextEncoding::Utf16Le, bytes({0xFE, 0xFF}), ""},
      {"one byte: the label decides", TextEncoding::Utf8, bytes({0xFF}), kFFFD},
      {"no mark", TextEncoding::Utf16Le, bytes({0x41, 0}), "A"},
      {"utf-8 mark is skipped once only", TextEncoding::Utf8, "\xEF\xBB\xBF\xEF\xBB\xBF",
       "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_with_bom(c.requested, c.input).text, c.text) << c.what;
}

// Labels are not trimmed, so " euc-kr" falls back to UTF-8 as unknown labels do. Lower-casing goes
// beyond ASCII: the Kelvin sign U+212A becomes k, and that label still matches.
TEST(TextEncodingLabels, AreLowerCasedWholeAndComparedExactly) {
  struct Case {
    const char* label;
    TextEncoding encoding;
  } cases[] = {
      {"utf-16le", TextEncoding::Utf16Le}, {"UTF-16LE", TextEncoding::Utf16Le},
      {"EUC-KR", TextEncoding::EucKr},     {"EUC-\xE2\x84\xAAR", TextEncoding::EucKr},  // Kelvin sign
      {" euc-kr", TextEncoding::Utf8},     {"utf-16be", TextEncoding::Utf16Be},
      {"UTF-16BE", TextEncoding::Utf16Be}, {"utf-16", TextEncoding::Utf8},
      {"", TextEncoding::Utf8},            {"latin1", TextEncoding::Utf8},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding_for_label(c.label), c.encoding) << c.label;
}

// The encoder adds no byte order mark. A character EUC-KR cannot hold is written as a decimal
// character reference: U+1F600 is 128512.
TEST(TextEncoders, WriteTheStandardsBytes) {
  struct Case {
    const char* what;
    TextEncoding encoding;
    std::string text;
    std::string out;
  } cases[] = {
      {"utf-16le with a pair, no mark", TextEncoding::Utf16Le, "A\xF0\x9F\x98\x80",
       bytes({0x41, 0, 0x3D, 0xD8, 0x00, 0xDE})},
      {"euc-kr hangul", TextEncoding::EucKr, "\xEA\xB0\x80" "a", bytes({0xB0, 0xA1, 0x61})},
      {"euc-kr extended hangul", TextEncoding::EucKr, "\xEA\xB0\x82", bytes({0x81, 0x41})},
      {"euc-kr outside the index", TextEncoding::EucKr, "\xF0\x9F\x98\x80", "&#128512;"},
      {"utf-8 unchanged", TextEncoding::Utf8, "\xEA\xB0\x80", "\xEA\xB0\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_text(c.encoding, c.text), c.out) << c.what;
}

TEST(TextEncoders, EucKrRoundTripsEveryMappedPair) {
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x41; trail <= 0xFE; ++trail) {
      std::string pair = bytes({lead, trail});
      Decoded d = decode_text(TextEncoding::EucKr, pair);
      // Unmapped pairs are passed over, since their replacement character could not give the two
      // bytes back.
      if (d.had_errors) continue;
      // Each code point has one pointer, so what decodes encodes back.
      ASSERT_EQ(encode_text(TextEncoding::EucKr, d.text), pair) << lead << "," << trail;
    }
  }
}

}  // namespace
}  // namespace bm::fsops
