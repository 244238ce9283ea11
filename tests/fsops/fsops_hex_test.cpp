// The hex view's lines and windows.
#include <gtest/gtest.h>

#include "fsops/fsops_hex.h"
#include "fsops_read_fixture.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Checks hex_dump, which turns bytes and a starting position into text lines, and read_hex, which
// cuts a window out of a file and returns that text with the numbers describing the window. kDot
// is U+00B7, shown in the text column for bytes outside printable ASCII.
const std::string kDot = "\xC2\xB7";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HexDump, LinesOfTheExamples) {
  struct Case {
    const char* what;
    // A std::string because the first case contains a zero byte and is built with its explicit
    // length of 16.
    std::string bytes;
    uint64_t position;
    // A short line is padded so that its text column stays in place: after abc come 5 * 3 spaces
    // for the rest of the first half, 1 for the gap between halves and 8 * 3 for the second half.
    std::string text;
  } cases[] = {
      {"full line", std::string("Hello, World!\n\0\xFF", 16), 0,
       "00000000  48 65 6C 6C 6F 2C 20 57  6F 72 6C 64 21 0A 00 FF  Hello, World!" + kDot + kDot +
           kDot + "\n"},
      {"short last line", "abc", 16,
       "00000010  61 62 63" + std::string(5 * 3 + 1 + 8 * 3, ' ') + "  abc\n"},
      {"odd position labels", std::string(17, ' '), 5,
       "00000005  " + repeat("20 ", 8) + " " + repeat("20 ", 8) + " " + std::string(16, ' ') + "\n" +
           "00000015  20" + std::string(7 * 3 + 1 + 8 * 3, ' ') + "   \n"},
      {"above 4 GiB", "\x7F\x80", 0x100000000ull,
       "100000000  7F 80" + std::string(6 * 3 + 1 + 8 * 3, ' ') + "  " + kDot + kDot + "\n"},
      {"empty", "", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_dump(c.bytes, c.position), c.text) << c.what;
}

TEST(ReadHex, WindowsOfAFile) {
  TempTree tree;
  std::string path = tree.write("f", std::string(100, 'x'));
  std::string empty = tree.write("e", "");
  struct Case {
    const char* what;
    std::string path;
    uint64_t offset;
    uint64_t max;
    // used is the offset after clamping to the file size: 500 in a file of 100 bytes becomes 100
    // with nothing shown. From 90 only 10 of the 64 bytes asked for remain.
    uint64_t total, used, shown;
  } cases[] = {
      {"beyond the end", path, 500, 10, 100, 100, 0},
      {"nothing asked", path, 3, 0, 100, 3, 0},
      {"middle", path, 90, 64, 100, 90, 10},
      {"empty file", empty, 0, 16, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = read_hex(c.path, c.offset, c.max);
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(r.value().total, c.total) << c.what;
    EXPECT_EQ(r.value().offset, c.used) << c.what;
    EXPECT_EQ(r.value().shown, c.shown) << c.what;
    if (c.shown == 0) {
      EXPECT_EQ(r.value().text, "") << c.what;
    }
  }
  EXPECT_EQ(read_hex(tree.path("missing"), 0, 1).message(), "파일 열기 실패: " + os_error_text(ENOENT));
}

TEST(ReadHex, CapsTheWindowAndReadsFarIntoSparseFiles) {
  TempTree tree;
  std::string big = bm::test::sparse_file(tree, "sparse", (5ull << 30) + 100);
  auto r = read_hex(big, 5ull << 30, 1'000'000);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value().shown, 100u);
  // 5 << 30 is 0x140000000, so the position grows to nine digits, and with the two spaces after it
  // the prefix is 11 characters.
  EXPECT_EQ(r.value().text.substr(0, 11), "140000000  ");
  auto capped = read_hex(big, 0, 1'000'000);
  ASSERT_TRUE(capped.ok());
  // The file is far larger than the million bytes asked for, so only the cap can have shortened
  // this window.
  EXPECT_EQ(capped.value().shown, kHexWindowCap);
}

}  // namespace
}  // namespace bm::fsops
