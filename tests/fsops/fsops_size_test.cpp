// Folder sizes over real trees with links and unreadable folders.
#include <gtest/gtest.h>

#include "fsops/fsops_size.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

TEST(FsopsDirSize, SumsRegularFilesAtAnyDepthAndNothingBehindLinks) {
  TempTree t;
  t.file("ten", "0123456789");
  t.sparse_file("outside-big", 1LL << 30);
  t.dir("tree");
  t.file("tree/ten", "0123456789");
  t.link("tree/to-big", t.at("outside-big"));
  t.link("tree/to-root", t.root());
  t.dir("tree/a");
  t.dir("tree/a/b");
  t.file("tree/a/b/three", "abc");
  t.dir("tree/empty");
  EXPECT_EQ(dir_size(t.at("tree")), 13u);
  EXPECT_EQ(dir_size(t.at("tree") + "/"), 13u);
}

TEST(FsopsDirSize, ManyFoldersSummedOnSeveralThreads) {
  TempTree t;
  uint64_t want = 0;
  for (int d = 0; d < 60; ++d) {
    std::string dir = "d" + std::to_string(d);
    t.dir(dir);
    t.dir(dir + "/inner");
    for (int f = 0; f < 5; ++f) {
      std::string content(static_cast<size_t>(d * 7 + f), 'x');
      t.file(dir + "/inner/f" + std::to_string(f), content);
      want += content.size();
    }
  }
  EXPECT_EQ(dir_size(t.root()), want);
}

TEST(FsopsDirSize, WhatCannotBeReadCountsZero) {
  TempTree t;
  t.file("plain", "12345");
  t.dir("closed", 0700);
  t.file("closed/inside", "123");
  t.file("open", "1");
  EXPECT_EQ(dir_size(t.at("missing")), 0u);
  EXPECT_EQ(dir_size(t.at("plain")), 0u);
  EXPECT_EQ(dir_size(t.root() + std::string("\0", 1)), 0u);
  std::string got = bm::test::run_as_nobody([&] {
    return std::to_string(dir_size(t.at("closed"))) + " " + std::to_string(dir_size(t.root()));
  });
  EXPECT_EQ(got, "0 6");
}

}  // namespace
}  // namespace bm::fsops
