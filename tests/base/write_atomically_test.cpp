// The one write of user files: whole content or nothing, the old file's
// mode kept, links written through, hard links and locked folders in place.
#include "base/write_atomically.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "fsops/fsops_write_fixture.h"

namespace bm {
namespace {

using test::TempTree;

ino_t inode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

TEST(WriteAtomically, ANewFileHoldsTheBytesAndNothingIsLeftBeside) {
  TempTree t;
  const std::string bytes("line\0two\r\n", 10);
  ASSERT_TRUE(write_atomically(t.path("new.txt"), bytes));
  EXPECT_EQ(t.read("new.txt"), bytes);
  EXPECT_EQ(t.names(), std::vector<std::string>{"new.txt"});
}

TEST(WriteAtomically, AnOldFileIsReplacedWholeAndKeepsItsMode) {
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    TempTree t;
    t.write("f.txt", "a much longer old content", mode);
    auto old_inode = inode_of(t.path("f.txt"));
    ASSERT_TRUE(write_atomically(t.path("f.txt"), "new"));
    EXPECT_EQ(t.read("f.txt"), "new");
    EXPECT_EQ(t.mode("f.txt"), mode) << std::oct << mode;
    EXPECT_NE(inode_of(t.path("f.txt")), old_inode);  // renamed into place
    EXPECT_EQ(t.names(), std::vector<std::string>{"f.txt"});
  }
}

TEST(WriteAtomically, AnOldFileKeepsItsExtendedAttributes) {
  TempTree t;
  t.write("f.txt", "old");
  const std::string note = R"({"comment":"keep me","tags":["a"]})";
  if (::setxattr(t.path("f.txt").c_str(), "user.brindlemoss.meta", note.data(), note.size(), 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  ASSERT_TRUE(write_atomically(t.path("f.txt"), "new"));
  std::string got(64, '\0');
  ssize_t n = ::getxattr(t.path("f.txt").c_str(), "user.brindlemoss.meta", got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<size_t>(n));
  EXPECT_EQ(got, note);
  EXPECT_EQ(t.read("f.txt"), "new");
}

TEST(WriteAtomically, ALinkIsWrittenThroughToItsTarget) {
  TempTree t;
  t.write("real/target.txt", "old", 0640);
  t.link("real/target.txt", "link.txt");
  t.link("link.txt", "link2.txt");  // a chain of links
  t.link("real/missing.txt", "dangling.txt");
  ASSERT_TRUE(write_atomically(t.path("link2.txt"), "through"));
  EXPECT_TRUE(t.is_link("link.txt"));
  EXPECT_TRUE(t.is_link("link2.txt"));
  EXPECT_EQ(t.read("real/target.txt"), "through");
  EXPECT_EQ(t.mode("real/target.txt"), 0640u);
  ASSERT_TRUE(write_atomically(t.path("dangling.txt"), "made"));
  EXPECT_TRUE(t.is_link("dangling.txt"));
  EXPECT_EQ(t.read("real/missing.txt"), "made");
  EXPECT_EQ(t.names("real"), (std::vector<std::string>{"missing.txt", "target.txt"}));
}

TEST(WriteAtomically, AFileWithHardLinksIsWrittenInPlace) {
  TempTree t;
  t.write("a.txt", "old old old");
  ASSERT_EQ(::link(t.path("a.txt").c_str(), t.path("b.txt").c_str()), 0);
  auto inode = inode_of(t.path("a.txt"));
  ASSERT_TRUE(write_atomically(t.path("a.txt"), "new"));
  EXPECT_EQ(t.read("b.txt"), "new");
  EXPECT_EQ(inode_of(t.path("a.txt")), inode);
  EXPECT_EQ(t.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(WriteAtomically, AFolderWithoutWriteAccessGetsTheFileWrittenInPlace) {
  TempTree t;
  std::string dir = t.mkdir("locked");
  std::string file = t.write("locked/f.txt", "old", 0666);
  ::chmod(dir.c_str(), 0555);
  EXPECT_TRUE(test::run_as_nobody([&] { return write_atomically(file, "new").ok(); }));
  EXPECT_EQ(t.read("locked/f.txt"), "new");
  EXPECT_EQ(t.names("locked"), std::vector<std::string>{"f.txt"});
}

TEST(WriteAtomically, FailuresAnswerTheSystemsTextAndLeaveNothing) {
  TempTree t;
  t.mkdir("dir");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {t.path("missing/f.txt"), "No such file or directory (os error 2)"},
      {t.path("dir"), "Is a directory (os error 21)"},
      {t.path("bad") + std::string("\0x", 2), "Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    auto written = write_atomically(c.path, "x");
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(written.message(), c.message) << c.path;
  }
  EXPECT_EQ(t.names(), std::vector<std::string>{"dir"});
  EXPECT_TRUE(t.names("dir").empty());
}

}  // namespace
}  // namespace bm
