// Permanent deletion and the freedesktop Trash over real temporary trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fsops/fsops_write.h"
#include "fsops_write_fixture.h"

namespace bm::fsops {
namespace {

using test::TempTree;

// The result counts the paths passed in, not the entries below them: "tree" with all its contents
// adds one, giving five.
TEST(DeletePermanently, RemovesEachPathInTurn) {
  TempTree t;
  t.write("file.txt", "f");
  t.write("tree/a/b/deep.txt", "d");
  // This link sits inside the tree being removed and leads back into it, so the removal must
  // unlink it as an entry and not walk through it.
  t.link(t.path("tree/a"), "tree/inner_link");
  t.write("kept/inside.txt", "kept");
  t.link(t.path("kept"), "link_to_dir");
  t.link(t.path("nowhere"), "dangling");
  // A trailing slash normally makes the system resolve a link to its folder. The path is passed
  // with one below, and still only the link may go.
  t.link(t.path("kept"), "slash_link");
  auto r = delete_permanently({t.path("file.txt"), t.path("tree"), t.path("link_to_dir"),
                               t.path("dangling"), t.path("slash_link") + "/"});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value(), 5u);
  // A link loses only itself; the folder it led to stays whole.
  EXPECT_EQ(t.names(), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(t.read("kept/inside.txt"), "kept");
}

// Paths handled before the failure stay deleted and those after it are untouched; nothing is
// rolled back.
TEST(DeletePermanently, StopsAtTheFirstFailure) {
  TempTree t;
  t.write("d/inner.txt", "i");
  t.write("after.txt", "a");
  struct Case {
    std::string what;
    std::vector<std::string> paths;
    std::string error;
  };
  // The cases share the tree and their order matters. The third removes "d", fails on the file
  // that went with it and never reaches after.txt, which the NUL case then needs.
  const std::vector<Case> cases = {
      {"empty list", {}, ""},
      {"missing path", {t.path("missing")},
       "삭제 실패 " + t.path("missing") + ": No such file or directory (os error 2)"},
      {"a file inside a folder removed before it",
       {t.path("d"), t.path("d/inner.txt"), t.path("after.txt")},
       "삭제 실패 " + t.path("d/inner.txt") + ": No such file or directory (os error 2)"},
      {"NUL byte", {t.path("after.txt") + std::string(1, '\0')},
       "삭제 실패 " + t.path("after.txt") + std::string(1, '\0') + ": Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = delete_permanently(c.paths);
    EXPECT_EQ(r.ok() ? "" : r.message(), c.error);
  }
  // A path cut at its NUL byte would name after.txt and delete it, so its survival shows that the
  // whole string was refused.
  EXPECT_EQ(t.names(), (std::vector<std::string>{"after.txt"}));
}

TEST(DeletePermanently, PermissionDeniedForAnOrdinaryUser) {
  TempTree t;
  std::string path = t.write("root_owned.txt", "mine");
  // Removing a file takes write permission on the folder that holds it, not on the file itself,
  // and the other user lacks that here.
  EXPECT_TRUE(test::run_as_nobody([&] {
    auto r = delete_permanently({path});
    return !r.ok() && r.message() == "삭제 실패 " + path + ": Permission denied (os error 13)";
  }));
  EXPECT_TRUE(t.exists("root_owned.txt"));
}

class TrashTest : public ::testing::Test {
 protected:
  // Building a string from a null pointer is undefined, hence the fallback to an empty one when
  // the variable is unset.
  std::string trash() const {
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data != nullptr ? data : "") + "/Trash";
  }
  // An item counts as trashed only with both its entry under files and its .trashinfo record.
  // lstat looks at the entry itself, so a trashed link is found even if its target is gone.
  bool in_trash(const std::string& name) const {
    struct stat st {};
    return ::lstat((trash() + "/files/" + name).c_str(), &st) == 0 &&
           ::stat((trash() + "/info/" + name + ".trashinfo").c_str(), &st) == 0;
  }
  // The Trash must be the test home's: set before GIO first reads it, and on
  // the device of the temporary trees, which live under $HOME too.
  void SetUp() override {
    // The skip returns from SetUp and the test body does not run. A data folder that is already
    // set is kept.
    const char* home = std::getenv("HOME");
    if (home == nullptr) GTEST_SKIP() << "needs the test home";
    if (std::getenv("XDG_DATA_HOME") == nullptr) ::setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
  }
};

TEST_F(TrashTest, MovesFilesFoldersAndLinksToTheTrash) {
  TempTree t;
  // The tag is the part of the root after its last '-', so a root ending in "-Ab12" gives "Ab12".
  // It keeps names apart in the Trash, which is shared between tests; a clash would be stored
  // under another name and in_trash would miss it.
  std::string tag = t.root().substr(t.root().rfind('-') + 1);
  t.write("file-" + tag + ".txt", "f");
  t.write("dir-" + tag + "/inner.txt", "i");
  t.write("target-" + tag + ".txt", "target");
  t.link(t.path("target-" + tag + ".txt"), "link-" + tag);
  auto r = move_to_trash({t.path("file-" + tag + ".txt"), t.path("dir-" + tag), t.path("link-" + tag)});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value(), 3u);
  EXPECT_TRUE(in_trash("file-" + tag + ".txt"));
  EXPECT_TRUE(in_trash("dir-" + tag));
  EXPECT_TRUE(in_trash("link-" + tag));
  // The link went, not what it led to.
  EXPECT_EQ(t.names(), (std::vector<std::string>{"target-" + tag + ".txt"}));
}

TEST_F(TrashTest, RelativePathsResolveAgainstTheCurrentFolder) {
  TempTree t;
  std::string name = "rel-" + t.root().substr(t.root().rfind('-') + 1) + ".txt";
  t.write(name, "r");
  // The current folder belongs to the whole process, so it is restored before the result is
  // asserted; a failed assertion returns at once and would leave later tests in this tree.
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(t.root().c_str()), 0);
  auto r = move_to_trash({name});
  ASSERT_EQ(::chdir(old), 0);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(in_trash(name));
  EXPECT_FALSE(t.exists(name));
}

TEST_F(TrashTest, NothingMovesWhenAPathIsBad) {
  TempTree t;
  t.write("stays.txt", "s");
  // The good path comes first, so it stays only if every path is checked before anything moves,
  // unlike permanent deletion, which stops midway.
  for (const std::string& bad : {std::string(), t.path("missing.txt")}) {
    auto r = move_to_trash({t.path("stays.txt"), bad});
    ASSERT_FALSE(r.ok());
    // rfind with position 0 tests for a prefix; the rest of the message is left open and printed
    // on failure.
    EXPECT_EQ(r.message().rfind("휴지통으로 이동 실패: ", 0), 0u) << r.message();
  }
  EXPECT_TRUE(t.exists("stays.txt"));
}

}  // namespace
}  // namespace bm::fsops
