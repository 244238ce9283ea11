// The one write of user files: whole content or nothing, the old file's
// mode kept, links written through, hard links and locked folders in place.
#include "base/write_atomically.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "fsops/fsops_write_fixture.h"
#include "support/child_process.h"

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

// A FIFO in the file's place (no reader) is refused at once, never waited
// on: the write runs in a child with a time limit.
TEST(WriteAtomically, AFifoInTheFilesPlaceIsRefusedNotWaitedOn) {
  TempTree t;
  ASSERT_EQ(::mkfifo(t.path("pipe").c_str(), 0600), 0);
  t.write("a.txt", "old");
  ASSERT_EQ(::link(t.path("a.txt").c_str(), t.path("b.txt").c_str()), 0);
  for (const std::string name : {"pipe", "a.txt"}) {
    test::CappedRun run = test::run_capped([&] {
      auto written = write_atomically(t.path(name), "new");
      if (name == "pipe") return !written && written.message() == "Invalid argument (os error 22)" ? 0 : 1;
      return written ? 0 : 2;
    }, 64, std::chrono::seconds(20));
    EXPECT_TRUE(run.passed()) << name << ": " << run.describe();
  }
  EXPECT_EQ(t.read("b.txt"), "new");
}

// A file with two names is written in place; on a full disk the old
// content stays whole. A small file system of our own, in a mount namespace
// of a child, so nothing of it outlives the test.
TEST(WriteAtomically, AHardLinkedFileOnAFullDiskKeepsItsOldContent) {
  TempTree t;
  const std::string dir = t.mkdir("small");
  const std::string old_text(20 * 1024, 'o');
  test::CappedRun run = test::run_capped([&] {
    if (::unshare(CLONE_NEWNS) != 0) return 10;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 11;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 12;
    const std::string doc = dir + "/doc", other = dir + "/other name";
    if (!write_atomically(doc, old_text)) return 13;
    if (::link(doc.c_str(), other.c_str()) != 0) return 14;
    auto full = write_atomically(doc, std::string(200 * 1024, 'n'));
    if (full || full.message() != "No space left on device (os error 28)") return 1;
    std::ifstream in(doc, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), {});
    if (after != old_text) return 2;
    // Room enough: the new bytes reach both names.
    if (!write_atomically(doc, std::string(30 * 1024, 'm'))) return 3;
    std::ifstream again(other, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(again)), {}) == std::string(30 * 1024, 'm') ? 0 : 4;
  }, 64, std::chrono::seconds(20));
  EXPECT_TRUE(run.passed()) << run.describe();
  EXPECT_TRUE(t.names("small").empty());
}

// A document the program saves by itself never follows a link out of its
// folder (plain, dangling, two hops); a link inside the folder is written
// through. The file outside keeps its bytes and nothing new appears there.
TEST(WriteAtomically, ADocumentInAFolderNeverFollowsALinkOutOfIt) {
  TempTree t;
  t.mkdir("board");
  t.mkdir("away");
  t.write("away/profile", "the user's own file");
  t.link(t.path("away/profile"), "away/hop");
  struct Case {
    std::string target;  // where the document's name points
  } cases[] = {{t.path("away/profile")}, {t.path("away/missing")}, {t.path("away/hop")}, {"../away/profile"}};
  for (const auto& c : cases) {
    ::unlink(t.path("board/doc").c_str());
    t.link(c.target, "board/doc");
    auto written = write_document_in_folder(t.path("board"), "doc", "board text");
    ASSERT_FALSE(written) << c.target;
    EXPECT_EQ(written.message(), kLinkLeavesFolder + t.path("board/doc")) << c.target;
    EXPECT_EQ(t.read("away/profile"), "the user's own file") << c.target;
    EXPECT_EQ(t.names("away"), (std::vector<std::string>{"hop", "profile"})) << c.target;
    EXPECT_TRUE(t.is_link("board/doc"));
  }
  ::unlink(t.path("board/doc").c_str());
  t.write("board/real", "old");
  t.link("real", "board/doc");
  ASSERT_TRUE(write_document_in_folder(t.path("board"), "doc", "through"));
  EXPECT_EQ(t.read("board/real"), "through");
  ::unlink(t.path("board/doc").c_str());
  ASSERT_TRUE(write_document_in_folder(t.path("board"), "doc", "plain"));
  EXPECT_EQ(t.read("board/doc"), "plain");
}

}  // namespace
}  // namespace bm
