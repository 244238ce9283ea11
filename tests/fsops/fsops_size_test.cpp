// Folder sizes over real trees with links and unreadable folders.
#include <gtest/gtest.h>

#include "fsops/fsops_size.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Compares dir_size with totals known from the files each test writes. The sum covers regular
// files at any depth below the given folder; links add nothing, and what cannot be read counts as
// zero without an error.
TEST(FsopsDirSize, SumsRegularFilesAtAnyDepthAndNothingBehindLinks) {
  TempTree t;
  t.write("ten", "0123456789");
  // A gigabyte in length but almost nothing on disk, so following the link to it would be
  // unmistakable in the sum.
  sparse_file(t, "outside-big", 1LL << 30);
  t.mkdir("tree");
  t.write("tree/ten", "0123456789");
  t.link(t.path("outside-big"), "tree/to-big");
  // This link leads back above the tree; following it would go round in circles.
  t.link(t.root(), "tree/to-root");
  t.mkdir("tree/a");
  t.mkdir("tree/a/b");
  t.write("tree/a/b/three", "abc");
  t.mkdir("tree/empty");
  EXPECT_EQ(dir_size(t.path("tree")), 13u);
  EXPECT_EQ(dir_size(t.path("tree") + "/"), 13u);
}

TEST(FsopsDirSize, ManyFoldersSummedOnSeveralThreads) {
  TempTree t;
  uint64_t want = 0;
  for (int d = 0; d < 60; ++d) {
    std::string dir = "d" + std::to_string(d);
    t.mkdir(dir);
    t.mkdir(dir + "/inner");
    for (int f = 0; f < 5; ++f) {
      // Sizes differ within each folder, from 0 to 417 bytes, and add up to 62550, so lost or
      // doubled additions between threads are likely to show.
      std::string content(static_cast<size_t>(d * 7 + f), 'x');
      t.write(dir + "/inner/f" + std::to_string(f), content);
      want += content.size();
    }
  }
  EXPECT_EQ(dir_size(t.root()), want);
}

TEST(FsopsDirSize, WhatCannotBeReadCountsZero) {
  TempTree t;
  t.write("plain", "12345");
  folder_with_mode(t, "closed", 0700);
  t.write("closed/inside", "123");
  t.write("open", "1");
  EXPECT_EQ(dir_size(t.path("missing")), 0u);
  EXPECT_EQ(dir_size(t.path("plain")), 0u);
  // Cut at the NUL, as a C call would do, this path would name the root and give its real size.
  EXPECT_EQ(dir_size(t.root() + std::string("\0", 1)), 0u);
  // The other user sees 5 + 1 bytes; the 3 in "closed" drop out and the rest still counts.
  EXPECT_TRUE(bm::test::run_as_nobody([&] { return dir_size(t.path("closed")) == 0 && dir_size(t.root()) == 6; }));
}

}  // namespace
}  // namespace bm::fsops
