// Finding decomposed names.
#include <gtest/gtest.h>

#include "fsops/fsops_nfd.h"
#include "fsops_read_fixture.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// 한 as conjoining jamo, and as one precomposed syllable.
const std::string kJamo = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";
// U+D55C, the same text to the eye as kJamo in three bytes instead of nine; just the jamo spelling
// may count as decomposed.
const std::string kSyllable = "\xED\x95\x9C";

TEST(DecomposedNames, RangesDecide) {
  struct Case {
    std::string name;
    bool decomposed;
  } cases[] = {
      {"plain.txt", false},
      {"e\xCC\x81.txt", true},              // e + U+0301
      {"\xC3\xA9.txt", false},              // é
      {kJamo, true},
      {kSyllable, false},
      {"\xE3\x81\x8B\xE3\x82\x9A", true},   // か + U+309A
      {"\xEA\xA5\xA0", true},               // U+A960
      {"\xED\x9E\xB0", true},               // U+D7B0
      {"x\xE2\x83\x90", true},              // U+20D0
      {"\xEF\xB8\xA0", true},               // U+FE20
      {"\xE1\xAA\xB0\xE1\xB7\x80", true},   // U+1AB0, U+1DC0
      {"\xE2\x82\xAC", false},              // €
  };
  // The code points decide, not whether a composed form exists: x with U+20D0 has none and still
  // counts, and so does U+FE20 with no base letter before it.
  for (const auto& c : cases) EXPECT_EQ(is_decomposed_name(c.name), c.decomposed) << c.name;
}

TEST(ScanNfd, ReportsHitsAndTheirNonAsciiSiblings) {
  TempTree tree;
  tree.write("ascii.txt", "");
  tree.write(kSyllable + ".txt", "");
  tree.write("e\xCC\x81", "");
  tree.mkdir(kJamo + "/deep");
  tree.write(kJamo + "/deep/a\xCC\x88", "");
  tree.mkdir("real");
  // The name starts with U+1100, so the link is a hit by its own name although it leads to a
  // folder with a plain one.
  tree.link(tree.path("real"), "\xE1\x84\x80-link");

  auto flat = scan_nfd(tree.root(), false);
  ASSERT_TRUE(flat.ok());
  const NfdScan& f = flat.value();
  EXPECT_FALSE(f.truncated);
  // The hits are the e with its accent, the jamo folder and the link.
  ASSERT_EQ(f.items.size(), 3u);
  for (const auto& hit : f.items) {
    EXPECT_EQ(hit.parent, tree.root());
    EXPECT_EQ(hit.depth, 0u);
    EXPECT_EQ(hit.path, tree.root() + "/" + hit.name);
    EXPECT_EQ(hit.is_dir, hit.name == kJamo) << hit.name;  // the link is no folder
  }
  ASSERT_EQ(f.siblings.size(), 1u);
  // One group for the root: the three hits plus the syllable name. The folder "real" is left out
  // like ascii.txt.
  EXPECT_EQ(f.siblings[0].second.size(), 4u);  // the syllable name is listed, ascii.txt is not

  auto deep = scan_nfd(tree.root(), true);
  ASSERT_TRUE(deep.ok());
  // The fourth hit lies below "deep", whose ASCII name is no hit but must still be entered. Depth
  // counts the folders between: the jamo folder is at 0, "deep" at 1, the file at 2.
  ASSERT_EQ(deep.value().items.size(), 4u);
  const NfdHit& last = deep.value().items.back();
  EXPECT_EQ(last.name, "a\xCC\x88");
  EXPECT_EQ(last.depth, 2u);
  EXPECT_EQ(last.parent, tree.path(kJamo + "/deep"));
  // The groups are the root and "deep"; the jamo folder holds no hit directly and gets none.
  EXPECT_EQ(nfd_scan_json(deep.value())["siblings"].size(), 2u);
}

TEST(ScanNfd, LimitAndFailures) {
  TempTree tree;
  bm::test::empty_files(tree, "many", 5);
  tree.write("many/e\xCC\x81", "");
  // The folder has six entries and a single hit, so a limit of 3 can only cut the scan short if it
  // counts entries visited and not hits.
  auto limited = scan_nfd(tree.path("many"), true, 3);
  ASSERT_TRUE(limited.ok());
  EXPECT_TRUE(limited.value().truncated);

  auto empty = scan_nfd(tree.mkdir("ascii"), true);
  // With no hits, siblings stays an empty object and does not turn into null or an array.
  EXPECT_EQ(nfd_scan_json(empty.value()).dump(), R"({"items":[],"siblings":{},"truncated":false})");

  std::string file = tree.write("file", "");
  EXPECT_EQ(scan_nfd(file, false).message(), "폴더를 열 수 없습니다: " + os_error_text(ENOTDIR));
  EXPECT_EQ(scan_nfd(tree.path("missing"), false).message(),
            "폴더를 열 수 없습니다: " + os_error_text(ENOENT));
}

}  // namespace
}  // namespace bm::fsops
