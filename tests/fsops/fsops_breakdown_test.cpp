// Folder breakdowns over real trees.
#include <gtest/gtest.h>

#include <algorithm>

#include "fsops/fsops_breakdown.h"
#include "fsops/fsops_list.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Checks dir_breakdown at three levels: the helpers that sort a file into a category and a month,
// the JSON made from a whole tree, and the bounded lists with their tie rules. Most tests build a
// TempTree, walk it and compare exact text, so key order and list order are part of what is
// checked. ext_category expects its extension already lower-cased and without the dot, and answers
// "other" for an unknown or empty one.
TEST(FsopsBreakdown, CategoryFromTheLowerCasedExtension) {
  struct Case {
    const char* ext;
    const char* category;
  } cases[] = {
      {"jpg", "image"}, {"tiff", "image"},    {"webm", "video"},   {"opus", "audio"},
      {"docx", "document"}, {"c", "code"},    {"swift", "code"},   {"7z", "archive"},
      {"exe", "executable"}, {"", "other"},   {"jpgx", "other"},   {"abcdef", "other"},
  };
  for (auto c : cases) EXPECT_EQ(ext_category(c.ext), c.category) << c.ext;
}

// 951825600 is noon on 29 February 2000, a leap day. 1711927800 is 23:30 UTC on 31 March 2024 and
// 1711945800 is five hours later, so a key made in local time could put them in the wrong month.
// The last case shows that the year grows to five digits.
TEST(FsopsBreakdown, MonthKeysInUtc) {
  struct Case {
    int64_t seconds;
    const char* month;
  } cases[] = {
      {0, "1970-01"},
      {951825600, "2000-02"},
      {1711927800, "2024-03"},
      {1711945800, "2024-04"},  // 2024-03-31 23:30 five hours behind UTC
      {253402300800, "10000-01"},
  };
  for (auto c : cases) EXPECT_EQ(month_key(c.seconds), c.month) << c.seconds;
}

TEST(FsopsBreakdown, EmptyOrUnopenableFoldersGiveZeroes) {
  TempTree t;
  t.write("plain", "x");
  const std::string zero =
      R"({"totalSize":0,"totalFiles":0,"totalDirs":0,"categories":[],"topExts":[],"largest":[],"activity":[]})";
  // An empty folder, a missing path and a plain file give the same zero record, so a caller can't
  // tell them apart from the breakdown.
  for (const std::string& path : {t.root() + "/empty-to-be", t.path("missing"), t.path("plain")}) {
    if (path.ends_with("empty-to-be")) t.mkdir("empty-to-be");
    EXPECT_EQ(breakdown_to_json(dir_breakdown(path)).dump(), zero) << path;
  }
}

TEST(FsopsBreakdown, FilesCountedByCategoryExtensionAndMonth) {
  TempTree t;
  t.write("Photo.JPG", std::string(100, 'x'));
  t.set_mtime("Photo.JPG", 1711945800);
  t.write("archive.tar.gz", std::string(50, 'x'));
  t.set_mtime("archive.tar.gz", 1711927800);
  t.write(".bashrc", std::string(7, 'x'));
  t.set_mtime(".bashrc", -100);  // before 1970: counted, but in no month
  t.write("long.abcdefghijklmnopq", std::string(3, 'x'));  // 17 characters
  t.set_mtime("long.abcdefghijklmnopq", 1711927800);
  t.write("six.abcdef", std::string(2, 'x'));
  t.set_mtime("six.abcdef", 1711927800);
  // A sparse file counts by its length of 1048576 bytes, not by the blocks it takes on disk. Its
  // name has no extension, so it falls under "other".
  sparse_file(t, "outside", 1 << 20);
  t.link(t.path("outside"), "to-big");
  t.mkdir("sub");
  t.mkdir("sub/inner");
  t.link(t.path("sub"), "to-sub");
  t.write("sub/inner/Photo.JPG", std::string(100, 'y'));
  t.set_mtime("sub/inner/Photo.JPG", 1711945800);
  t.set_mtime("outside", 1711945800);

  // The small files add up to 100 + 50 + 7 + 3 + 2 + 100 = 262 bytes. With "outside" they make
  // seven files; the link to-big adds neither a file nor its target's size.
  bm::Json got = breakdown_to_json(dir_breakdown(t.root()));
  EXPECT_EQ(got["totalFiles"], 7);
  EXPECT_EQ(got["totalSize"], 262 + (1 << 20));
  EXPECT_EQ(got["totalDirs"], 2);  // sub and sub/inner; the link to sub is no folder
  EXPECT_EQ(got["categories"].dump(),
            R"([{"key":"other","count":4,"size":1048588},{"key":"image","count":2,"size":200},)"
            R"({"key":"archive","count":1,"size":50}])");
  // Three kinds of file stay out of this list: "outside" without a dot, .bashrc whose one dot
  // leads the name, and the extension of 17 characters.
  EXPECT_EQ(got["topExts"].dump(),
            R"([{"ext":"jpg","count":2,"size":200},{"ext":"gz","count":1,"size":50},)"
            R"({"ext":"abcdef","count":1,"size":2}])");
  // March holds 50 + 3 + 2 = 55 bytes and April 100 + 100 + 1048576. The months count six of the
  // seven files because .bashrc has no month.
  EXPECT_EQ(got["activity"].dump(),
            R"([{"month":"2024-03","count":3,"size":55},{"month":"2024-04","count":3,"size":1048776}])");
  // Two files of one name in different folders can both be among the largest.
  EXPECT_EQ(got["largest"].dump(),
            R"([{"name":"outside","size":1048576},{"name":"Photo.JPG","size":100},)"
            R"({"name":"Photo.JPG","size":100},{"name":"archive.tar.gz","size":50},)"
            R"({"name":".bashrc","size":7},{"name":"long.abcdefghijklmnopq","size":3},)"
            R"({"name":"six.abcdef","size":2}])");
}

// Nine files of 1 to 9 bytes drop the smallest from the list. Among twelve extensions with one
// file apiece, size decides: e11 with 21 bytes leads, e2 with 12 closes the list, and e0 and e1
// fall out.
TEST(FsopsBreakdown, LargestKeepsEightAndTopExtsTen) {
  TempTree t;
  for (int size = 1; size <= 9; ++size) t.write("f" + std::to_string(size), std::string(size, 'x'));
  DirBreakdown nine = dir_breakdown(t.root());
  std::vector<uint64_t> sizes;
  for (auto& f : nine.largest) sizes.push_back(f.size);
  EXPECT_EQ(sizes, (std::vector<uint64_t>{9, 8, 7, 6, 5, 4, 3, 2}));

  TempTree exts;
  for (int i = 0; i < 12; ++i) {
    exts.write("file.e" + std::to_string(i), std::string(static_cast<size_t>(10 + i), 'x'));
  }
  DirBreakdown twelve = dir_breakdown(exts.root());
  ASSERT_EQ(twelve.top_exts.size(), 10u);
  EXPECT_EQ(twelve.top_exts.front().ext, "e11");
  EXPECT_EQ(twelve.top_exts.back().ext, "e2");
}

// Files in the order a depth-first walk meets them, each subfolder walked
// whole when it is met, in this file system's enumeration order.
void files_in_walk_order(const std::string& dir, std::vector<std::string>& out) {
  auto listing = list_dir(dir);
  for (const auto& e : listing.value()) {
    if (e.is_dir) {
      files_in_walk_order(e.path, out);
    } else {
      out.push_back(e.name);
    }
  }
}

TEST(FsopsBreakdown, LargestKeepsTheFirstMetOfEqualSizes) {
  TempTree t;
  t.write("big", "xxx");
  for (int d = 0; d < 4; ++d) {
    std::string dir = "d" + std::to_string(d);
    t.mkdir(dir);
    t.mkdir(dir + "/deeper");
    t.write("top" + std::to_string(d), "yy");
    for (int f = 0; f < 3; ++f) {
      t.write(dir + "/f" + std::to_string(f) + "-of-" + dir, "yy");
      t.write(dir + "/deeper/g" + std::to_string(f) + "-of-" + dir, "yy");
    }
  }
  std::vector<std::string> met;
  files_in_walk_order(t.root(), met);
  // "big" leads by its 3 bytes. The other 28 files tie at 2 bytes, so the places left go to those
  // met first in walk order.
  std::vector<std::string> want = {"big"};
  for (const auto& name : met) {
    if (name != "big" && want.size() < largest_kept) want.push_back(name);
  }
  for (int round = 0; round < 5; ++round) {  // the walk runs on several threads
    std::vector<std::string> got;
    for (const auto& f : dir_breakdown(t.root()).largest) got.push_back(f.name);
    EXPECT_EQ(got, want);
  }
}

TEST(FsopsBreakdown, UnreadableSubfolderCountsAsAFolderOnly) {
  TempTree t;
  t.write("seen.txt", "abc");
  folder_with_mode(t, "closed", 0700);
  t.write("closed/unseen.txt", "abcdef");
  // Mode bits don't stop root, so the walk has to run as an ordinary user for the folder to be
  // closed to it.
  EXPECT_TRUE(bm::test::run_as_nobody([&] {
    DirBreakdown b = dir_breakdown(t.root());
    return b.total_dirs == 1 && b.total_files == 1 && b.total_size == 3;
  }));
}

}  // namespace
}  // namespace bm::fsops
