// Reading and writing text files: caps, the binary test, byte-order marks,
// encodings, and saves that never leave a file half written.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>

#include "fsops/fsops_text.h"
#include "fsops_write_fixture.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Writes files with known bytes, reads them through the preview and the encoded reader, and saves
// text back through both writers. The preview returns the text with its byte-order mark; the
// encoded reader uses the mark to choose the encoding, removes it and reports it together with
// line ending and loss. The save tests look at the bytes on disk, at mode and links, and at the
// folder's listing, since a save must leave no helper file behind. Failed saves are checked for an
// old file that is still whole.
std::string with_nul_at(size_t size, size_t at) {
  std::string s(size, 'a');
  s[at] = '\0';
  return s;
}

TEST(ReadText, PreviewCasesAndTheBinaryWindow) {
  TempTree tree;
  struct Case {
    const char* what;
    std::string content;
    uint64_t max;
    std::string text;
    bool truncated;
    bool binary;
  } cases[] = {
      {"nothing asked", "abc", 0, "", true, false},
      {"nothing asked of an empty file", "", 0, "", false, false},
      {"whole file", "abc", 100, "abc", false, false},
      {"cut", "abcdef", 4, "abcd", true, false},
      {"mark kept", "\xEF\xBB\xBFx", 10, "\xEF\xBB\xBFx", false, false},
      {"cut inside a character", "a\xEA\xB0\x80", 3, "a\xEF\xBF\xBD", true, false},
      {"nul at 7999", with_nul_at(9000, 7999), 9000, "", false, true},
      {"nul at 8000", with_nul_at(9000, 8000), 9000, "", false, false},
  };
  for (const auto& c : cases) {
    std::string path = tree.write("f", c.content);
    auto r = read_text_preview(path, c.max);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.message();
    // The two 9000-byte rows test just the flags; their text column is not compared.
    if (c.content.size() < 100) {
      EXPECT_EQ(r.value().text, c.text) << c.what;
    }
    // A limit of 0 cuts "abc" but not an empty file, so truncated means that bytes were left
    // unread. With a limit of 3, "a" and two bytes of a three-byte character remain, and the
    // broken rest becomes one U+FFFD.
    EXPECT_EQ(r.value().truncated, c.truncated) << c.what;
    // The window is the first 8000 bytes: a NUL at index 7999 is the last that makes a file
    // binary, and one at 8000 goes unnoticed.
    EXPECT_EQ(r.value().binary, c.binary) << c.what;
  }
}

TEST(ReadText, CapsHoldWhateverIsAsked) {
  TempTree tree;
  // Ten bytes beyond the larger cap, so both readers have to stop early. In plain ASCII a byte
  // decodes to a byte, which lets the text size be compared with the cap directly.
  std::string path = tree.write("big", std::string(kEncodedReadCap + 10, 'x'));
  // The largest possible limit: adding even one to it would wrap round to 0.
  auto preview = read_text_preview(path, UINT64_MAX);
  ASSERT_TRUE(preview.ok());
  EXPECT_EQ(preview.value().text.size(), kPreviewReadCap);
  EXPECT_TRUE(preview.value().truncated);
  auto enc = read_text_enc(path, UINT64_MAX, "utf-8");
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(enc.value().text.size(), kEncodedReadCap);
  EXPECT_TRUE(enc.value().truncated);
}

TEST(ReadText, EncodedReadsFollowMarkThenLabel) {
  TempTree tree;
  struct Case {
    const char* what;
    std::string content;
    const char* label;
    std::string text;
    bool binary;
  } cases[] = {
      {"utf-16le by label, no mark", std::string("h\0i\0", 4), "UTF-16LE", "hi", false},
      {"utf-8 mark under euc-kr", "\xEF\xBB\xBFok", "euc-kr", "ok", false},
      {"utf-16le mark under utf-8", std::string("\xFF\xFEh\0i\0", 6), "utf-8", "hi", false},
      {"utf-16be mark under utf-8", std::string("\xFE\xFF\0h\0i", 6), "utf-8", "hi", false},
      {"utf-16be mark alone", "\xFE\xFF", "euc-kr", "", false},
      {"one byte", "\xB0", "euc-kr", "\xEF\xBF\xBD", false},
      {"euc-kr", "\xB0\xA1", "EUC-KR", "\xEA\xB0\x80", false},
  };
  for (const auto& c : cases) {
    std::string path = tree.write("f", c.content);
    auto r = read_text_enc(path, 1000, c.label);
    ASSERT_TRUE(r.ok()) << c.what;
    // A mark beats the label, so UTF-8 bytes marked as such decode properly under "euc-kr".
    // Without a mark the label decides, in either letter case. A lone B0 is the first half of a
    // two-byte character and becomes U+FFFD.
    EXPECT_EQ(r.value().text, c.text) << c.what;
    // UTF-16 text is full of zero bytes, so here a NUL in the raw bytes must not make it binary.
    EXPECT_EQ(r.value().binary, c.binary) << c.what;
  }
}

TEST(ReadText, FailuresAnswerTheirTexts) {
  TempTree tree;
  EXPECT_EQ(read_text_preview(tree.path("missing"), 10).message(),
            "파일 열기 실패: " + os_error_text(ENOENT));
  // Passed on as a C string this path would end at "a", so the NUL gets an error text of its own.
  EXPECT_EQ(read_text_enc(tree.path(std::string("a\0b", 3)), 10, "").message(),
            "파일 열기 실패: file name contained an unexpected NUL byte");
  // A folder opens but cannot be read: the system's text alone.
  EXPECT_EQ(read_text_preview(tree.mkdir("dir"), 10).message(), os_error_text(EISDIR));
}

TEST(WriteText, EncodesAndKeepsModeAndLinks) {
  TempTree tree;
  std::string plain = tree.write("plain.txt", "old", 0640);
  ASSERT_TRUE(write_text_enc(plain, "A\xF0\x9F\x98\x80", "utf-16le"));
  // "A" becomes 41 00. U+1F600 lies beyond 16 bits and becomes the pair D83D DE00, low byte first:
  // 3D D8 00 DE.
  EXPECT_EQ(tree.read("plain.txt"), std::string("\x41\x00\x3D\xD8\x00\xDE", 6));
  // 0640 must survive even if the save goes through a new file, which would start with a mode of
  // its own.
  EXPECT_EQ(tree.mode("plain.txt"), 0640u);

  ASSERT_TRUE(write_text_enc(tree.path("k.txt"), "\xEA\xB0\x80", "euc-kr"));
  EXPECT_EQ(tree.read("k.txt"), "\xB0\xA1");

  ASSERT_TRUE(write_text_file(plain, ""));
  EXPECT_EQ(tree.read("plain.txt"), "");

  // A link is written through: the link stays, its target changes.
  tree.write("target.txt", "old");
  std::string link = tree.link("target.txt", "link.txt");
  ASSERT_TRUE(write_text_file(link, "new"));
  EXPECT_TRUE(tree.is_link("link.txt"));
  EXPECT_EQ(tree.read("target.txt"), "new");

  // A second hard link sees the change.
  ASSERT_EQ(::link(tree.path("target.txt").c_str(), tree.path("hard.txt").c_str()), 0);
  // Renaming a new file over hard.txt would split the two names apart and leave target.txt with
  // the old text.
  ASSERT_TRUE(write_text_file(tree.path("hard.txt"), "both"));
  EXPECT_EQ(tree.read("target.txt"), "both");

  // Nothing is left beside the files.
  EXPECT_EQ(tree.names(), (std::vector<std::string>{"hard.txt", "k.txt", "link.txt", "plain.txt",
                                                    "target.txt"}));
  // Missing parent folders are not created, and the system's text comes without a prefix.
  EXPECT_EQ(write_text_file(tree.path("no/such/dir.txt"), "x").message(), os_error_text(ENOENT));
}

// What a reader needs to write a file back in its own form: the mark, the
// line endings, and whether every byte decoded.
TEST(ReadText, EncodedReadsReportTheFileForm) {
  TempTree tree;
  struct Case {
    const char* what;
    // Where a letter from a to f follows a hex escape, the literals are split, because the escape
    // would otherwise take that letter as another hex digit.
    std::string content;
    const char* label;
    bool lossy;
    const char* bom;
    const char* eol;
  } cases[] = {
      {"plain", "a\nb", "utf-8", false, "", "lf"},
      {"no break at all", "ab", "utf-8", false, "", ""},
      {"crlf", "a\r\nb\r\n", "utf-8", false, "", "crlf"},
      {"lone cr", "a\rb\r", "utf-8", false, "", "cr"},
      {"cr at the very end", "ab\r", "utf-8", false, "", "cr"},
      {"utf-8 mark", "\xEF\xBB\xBF" "a\r\n", "euc-kr", false, "utf-8", "crlf"},
      {"utf-16le mark", std::string("\xFF\xFE" "a\0\r\0\n\0", 8), "utf-8", false, "utf-16le", "crlf"},
      {"utf-16be mark", std::string("\xFE\xFF\0a\0\r", 6), "utf-8", false, "utf-16be", "cr"},
      {"euc-kr read as utf-8", "\xB0\xA1\n", "utf-8", true, "", "lf"},
      {"latin-1 read as utf-8", "caf\xE9", "utf-8", true, "", ""},
      {"euc-kr read as euc-kr", "\xB0\xA1", "euc-kr", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string path = tree.write("f", c.content);
    auto r = read_text_enc(path, 1000, c.label);
    ASSERT_TRUE(r.ok()) << c.what;
    // Loss depends on the label: B0 A1 is one character in EUC-KR but two invalid bytes in UTF-8.
    // Saving such a lossy text would write the replacement characters back.
    EXPECT_EQ(r.value().lossy, c.lossy) << c.what;
    // The mark that was found is reported, not the label asked for: the marked row read as
    // "euc-kr" answers "utf-8".
    EXPECT_EQ(r.value().bom, c.bom) << c.what;
    // Line ends are judged on characters, so 0D 00 0A 00 in UTF-16LE is one crlf. A CR as the last
    // character is a complete "cr", and a text without breaks answers an empty string.
    EXPECT_EQ(r.value().eol, c.eol) << c.what;
    EXPECT_FALSE(r.value().binary) << c.what;
  }
}

// A leading U+FEFF is the mark in every encoding; characters an encoding
// cannot hold stop the save before anything is written.
TEST(WriteText, MarksAndUnencodableCharacters) {
  TempTree tree;
  struct Case {
    const char* label;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"utf-8", "\xEF\xBB\xBF" "a\r\n", "\xEF\xBB\xBF" "a\r\n"},
      {"utf-16le", "\xEF\xBB\xBF" "a", std::string("\xFF\xFE" "a\0", 4)},
      {"utf-16be", "\xEF\xBB\xBF\xEA\xB0\x80", std::string("\xFE\xFF\xAC\0", 4)},
      {"UTF-16BE", "a\r", std::string("\0a\0\r", 4)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(write_text_enc(tree.path("m.txt"), c.text, c.label)) << c.label;
    // U+FEFF is written in the target's byte order, FF FE or FE FF. Without it no mark is added,
    // as the last row shows, and line endings pass through unchanged.
    EXPECT_EQ(tree.read("m.txt"), c.bytes) << c.label;
  }
  std::string kept = tree.write("k.txt", "old");
  // The emoji occurs twice but is listed once, in order of first appearance; "a" and "b" can be
  // encoded and are not named.
  auto refused = write_text_enc(kept, "a\xF0\x9F\x98\x80" "b\xC3\xA9\xF0\x9F\x98\x80", "euc-kr");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "UNENCODABLE");
  EXPECT_EQ(refused.message(),
            "EUC-KR(으)로 저장할 수 없는 문자가 있어 저장하지 않았습니다: "
            "\xF0\x9F\x98\x80 (U+1F600), \xC3\xA9 (U+00E9)");
  // The whole text has to be encoded before the file is touched, or "old" would already be lost.
  EXPECT_EQ(tree.read("k.txt"), "old");
  EXPECT_EQ(tree.names(), (std::vector<std::string>{"k.txt", "m.txt"}));
}

// A save that runs out of room leaves the old file as it was.
TEST(WriteText, FullFileSystemLeavesOldFileWhole) {
  TempTree tree;
  std::string mount_point = tree.mkdir("small");
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << os_error_text(errno);
  }
  std::string old_text(20 * 1024, 'o');
  std::string file = tree.write("small/doc.txt", old_text);
  // The old 20 KiB fit into the 64 KiB file system, the new 200 KiB cannot, so the save fails
  // while writing and not when opening.
  auto failed = write_text_file(file, std::string(200 * 1024, 'n'));
  // Everything is collected before the unmount, which takes the files out of sight. The assertions
  // come after it, so a failing one cannot return early and leave the mount in place.
  std::string after = tree.read("small/doc.txt");
  auto names = tree.names("small");
  ::umount2(mount_point.c_str(), MNT_DETACH);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.message(), os_error_text(ENOSPC));
  EXPECT_EQ(after, old_text);
  // The partly written new file must be removed as well, or it would go on filling the file
  // system.
  EXPECT_EQ(names, std::vector<std::string>{"doc.txt"});
}

}  // namespace
}  // namespace bm::fsops
