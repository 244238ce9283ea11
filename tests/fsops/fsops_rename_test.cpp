// Rename and batch rename over real temporary trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fsops/fsops_write.h"
#include "fsops_write_fixture.h"

namespace bm::fsops {
namespace {

using test::TempTree;

// Renames real files, folders and links in temporary trees, one at a time with rename_item and as
// lists with rename_batch. Both the answers and the disk are checked, because a refused rename
// must also leave everything where it was. A success carries the new path and a failure an error
// text, with the bare code RENAME_EXISTS for a taken name. The batch tests add what single renames
// cannot show: swaps, chains and pairs that compete for one target.
TEST(RenameItem, RenamesAndAnswersTheNewPath) {
  TempTree t;
  t.write("d/a.txt", "a");
  t.write("d/taken.txt", "taken");
  t.write("d/folder/inside.txt", "inside");
  t.write("d/kept.txt", "kept");
  t.link(t.path("d/nowhere"), "d/dangling");
  t.link(t.path("d/kept.txt"), "d/link_to_kept");
  struct Case {
    std::string what;
    std::string path, new_name;
    bool overwrite;
    std::string answer;  // the new path, or the error
  };
  // The rows share one tree and depend on their order: the second moves a.txt to b.txt, later rows
  // start from b.txt, and the overwrite row finally moves it onto "folder".
  const std::vector<Case> cases = {
      {"same name", t.path("d/a.txt"), "a.txt", false, t.path("d/a.txt")},
      {"a free name", t.path("d/a.txt"), "b.txt", false, t.path("d/b.txt")},
      {"taken, no overwrite", t.path("d/b.txt"), "taken.txt", false, "RENAME_EXISTS"},
      {"a dangling link is taken too", t.path("d/b.txt"), "dangling", false, "RENAME_EXISTS"},
      // A link and what it leads to are two entries: the file must not go.
      {"a link onto its own target", t.path("d/link_to_kept"), "kept.txt", false, "RENAME_EXISTS"},
      {"taken, overwrite a folder", t.path("d/b.txt"), "folder", true, t.path("d/folder")},
      {"no parent", "/", "x", false, "잘못된 경로"},
      {"NUL byte", t.path("d/kept.txt"), std::string("k\0", 2), false, "이름 변경 실패: Invalid argument (os error 22)"},
      {"missing source", t.path("d/none"), "n", false, "이름 변경 실패: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = rename_item(c.path, c.new_name, c.overwrite);
    EXPECT_EQ(r.ok() ? r.value() : r.message(), c.answer);
  }
  // "folder" was a directory with a file inside and is now the former a.txt, so overwrite replaces
  // a whole folder with a file.
  EXPECT_EQ(t.read("d/folder"), "a");
  EXPECT_EQ(t.read("d/taken.txt"), "taken");
  // A check that follows links would take the dangling name for free and rename over it.
  EXPECT_TRUE(t.is_link("d/dangling"));
}

TEST(RenameItem, NamesThatWouldSwallowTheItemAreRefused) {
  TempTree t;
  t.write("top/d/x.txt", "x");
  t.write("top/d/sub/y.txt", "y");
  struct Case {
    std::string path, new_name, error;
  };
  // With overwrite, taking these literally would delete the folder holding
  // the item, or a part of the item itself.
  const std::vector<Case> cases = {
      {t.path("top/d/x.txt"), "", "잘못된 경로"},
      {t.path("top/d/x.txt"), ".", "잘못된 경로"},
      {t.path("top/d/x.txt"), "..", "잘못된 경로"},
      {t.path("top/d/x.txt"), "../..", "잘못된 경로"},
      {t.path("top/d/x.txt"), "sub/..", "잘못된 경로"},
      {t.path("top/d"), "../top", "잘못된 경로"},
      {t.path("top/d"), "d/sub", "이름 변경 실패: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.new_name);
    // From top/d, "../top" leads back to the folder that holds the item, and "d/sub" leads into
    // the item itself. The second gets the system's EINVAL text, the others the fixed path error.
    auto r = rename_item(c.path, c.new_name, true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), c.error);
    // The batch must refuse the same names with the same texts, reported in the entry and not as a
    // failure of the whole call.
    auto b = rename_batch({{c.path, c.new_name}});
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].error.value_or(""), c.error);
  }
  // Overwriting may remove an existing target, so both files surviving shows that the refusal came
  // before any removal.
  EXPECT_EQ(t.read("top/d/x.txt"), "x");
  EXPECT_EQ(t.read("top/d/sub/y.txt"), "y");
}

TEST(RenameItem, PermissionDeniedForAnOrdinaryUser) {
  TempTree t;
  std::string path = t.write("mine.txt", "m");
  // Root passes permission checks that stop others, so the rename runs as another user. What it
  // lacks is write access to the folder; the file's own mode does not matter for a rename.
  EXPECT_TRUE(test::run_as_nobody([&] {
    auto r = rename_item(path, "theirs.txt", false);
    return !r.ok() && r.message() == "이름 변경 실패: Permission denied (os error 13)";
  }));
  EXPECT_TRUE(t.exists("mine.txt"));
}

TEST(RenameBatch, SwapsChainsAndClashes) {
  TempTree t;
  t.write("a", "A");
  t.write("b", "B");
  t.write("c1", "C1");
  t.write("c2", "C2");
  t.write("outsider", "O");
  t.write("p", "P");
  t.write("q", "Q");
  t.write("folder/inner", "I");
  auto out = rename_batch({
      {t.path("a"), "b"},            // swap
      {t.path("b"), "a"},
      {t.path("c1"), "same"},        // two pairs, one target
      {t.path("c2"), "same"},
      {t.path("p"), "outsider"},     // taken outside the batch
      {t.path("q"), "q"},            // onto itself
      {t.path("folder"), "renamed"},
      {t.path("folder/inner"), "x"}, // inside a folder renamed before it
  });
  // One answer per pair, in the order given, whatever order the renames take on disk.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0].to.value_or(""), t.path("b"));
  EXPECT_EQ(out[1].to.value_or(""), t.path("a"));
  // The first pair to ask for "same" gets it; the second is refused and c2 keeps its name and
  // content.
  EXPECT_EQ(out[2].to.value_or(""), t.path("same"));
  EXPECT_EQ(out[3].error.value_or(""), "RENAME_EXISTS");
  EXPECT_EQ(out[4].error.value_or(""), "RENAME_EXISTS");
  EXPECT_EQ(out[5].to.value_or(""), t.path("q"));
  EXPECT_EQ(out[6].to.value_or(""), t.path("renamed"));
  // By the time its turn comes "folder" is called "renamed", so the old path of the inner file no
  // longer exists.
  EXPECT_EQ(out[7].error.value_or(""), "이름 변경 실패: No such file or directory (os error 2)");
  // Comparing the two flags for inequality demands exactly one of them: a new path or an error,
  // never both or neither.
  for (const auto& o : out) EXPECT_NE(o.to.has_value(), o.error.has_value());
  EXPECT_EQ(t.read("a"), "B");
  EXPECT_EQ(t.read("b"), "A");
  EXPECT_EQ(t.read("same"), "C1");
  EXPECT_EQ(t.read("c2"), "C2");
  EXPECT_EQ(t.read("p"), "P");
  // The full listing also proves that no temporary name stays behind after the swap.
  EXPECT_EQ(t.names(), (std::vector<std::string>{"a", "b", "c2", "outsider", "p", "q", "renamed", "same"}));
}

TEST(RenameBatch, AChainUsesTemporaryNamesAndSkipsLeftovers) {
  TempTree t;
  t.write("a", "A");
  t.write("b", "B");
  // A leftover of an earlier run holds the first temporary name.
  std::string leftover = ".vqrtmp-" + std::to_string(::getpid()) + "-0";
  t.write(leftover, "old run");
  // "b" is still held by the second pair when the first one wants it. Done one by one in this
  // order, the first rename would meet a taken name.
  auto out = rename_batch({{t.path("a"), "b"}, {t.path("b"), "c"}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].to.value_or(""), t.path("b"));
  EXPECT_EQ(out[1].to.value_or(""), t.path("c"));
  EXPECT_EQ(t.read("b"), "A");
  EXPECT_EQ(t.read("c"), "B");
  // The leftover must be neither overwritten nor taken for part of this batch, so another
  // temporary name has to be picked.
  EXPECT_EQ(t.read(leftover), "old run");
  EXPECT_EQ(t.names(), (std::vector<std::string>{leftover, "b", "c"}));
  EXPECT_TRUE(rename_batch({}).empty());
}

TEST(RenameBatch, InvalidUtf8IsReportedReadably) {
  TempTree t;
  t.write("bad\xff", "x");
  auto out = rename_batch({{t.path("bad\xff"), "good"}});
  ASSERT_EQ(out.size(), 1u);
  // The answer shows the byte FF as U+10FFFF to stay valid UTF-8, while the rename itself still
  // finds the file by its raw name.
  EXPECT_EQ(out[0].from, t.path("bad\xF4\x8F\xBF\xBF"));
  EXPECT_EQ(out[0].to.value_or(""), t.path("good"));
}

}  // namespace
}  // namespace bm::fsops
