// Deleting trees over the in-memory file system: order, counts, the family's
// texts, listings that fail, links and names that cannot be addressed, cancel.
#include <gtest/gtest.h>

#include "vfs/memory_fs.h"
#include "vfs/vfs_delete.h"
#include "vfs/vfs_test_support.h"

namespace bm::vfs::test {
namespace {

// The first '{}' takes the path and the second the message of the underlying error, as in "'/gone'
// 삭제 실패: 없음: /gone".
DeleteOptions worded() {
  DeleteOptions options;
  options.texts.file_failed = "'{}' 삭제 실패: {}";
  options.texts.folder_failed = "'{}' 폴더 삭제 실패: {}";
  options.texts.list_failed = "'{}' 목록 실패: {}";
  return options;
}

TEST(VfsDeleteTree, RemovesFilesThenFoldersDeepestFirstAndCountsEach) {
  MemoryFileSystem fs;
  fs.add_file("/d/a", "a");
  fs.add_file("/d/s/t/b", "b");
  fs.add_link("/d/s/ln");
  fs.add_file("/one", "1");
  fs.add_file("/keep", "k");
  std::vector<std::string> order;
  fs.on_remove = [&](const std::string& path) { order.push_back(path); };

  auto removed = delete_tree(fs, {{"/d", EntryKind::Folder}, {"/one", EntryKind::File}}, {}, no_job_hooks());

  ASSERT_TRUE(removed) << removed.message();
  // The link counts as a file: a, b, ln and one make four. The folders are d, s and t, but only d
  // was selected itself, so `selected_folders` is 1 and the entries come to 4 + 3 = 7.
  EXPECT_EQ(removed.value().files, 4u);
  EXPECT_EQ(removed.value().folders, 3u);
  EXPECT_EQ(removed.value().selected_folders, 1u);
  EXPECT_EQ(removed.value().entries(), 7u);
  // Exact because listings are sorted: in "/d/s", "ln" comes before "t". Each folder follows its
  // own contents, and the selected items keep the order they were given in.
  EXPECT_EQ(order, (std::vector<std::string>{"/d/a", "/d/s/ln", "/d/s/t/b", "/d/s/t", "/d/s", "/d", "/one"}));
  EXPECT_EQ(fs.names("/"), std::vector<std::string>{"keep"});
  // Kinds came with the selection and the listings: nothing was looked up.
  EXPECT_EQ(fs.stat_calls, 0);
}

TEST(VfsDeleteTree, AnItemOfUnknownKindIsLookedUp) {
  MemoryFileSystem fs;
  fs.add_file("/d/a", "a");
  auto removed = delete_tree(fs, {{"/d", std::nullopt}}, {}, no_job_hooks());
  ASSERT_TRUE(removed) << removed.message();
  EXPECT_EQ(removed.value().entries(), 2u);
  // The one lookup is for "/d" itself; the kind of "/d/a" came with the listing.
  EXPECT_EQ(fs.stat_calls, 1);
  EXPECT_FALSE(fs.exists("/d"));
}

TEST(VfsDeleteTree, AFolderIsWalkedWholeBeforeAnythingOfItGoes) {
  MemoryFileSystem fs;
  fs.add_file("/d/a", "a");
  fs.add_file("/d/z/b", "b");
  // "a" sorts before "z", so an engine that deleted while walking would have lost "/d/a" by the
  // time this listing fails.
  fs.unlistable.insert("/d/z");

  auto removed = delete_tree(fs, {{"/d", EntryKind::Folder}}, worded(), no_job_hooks());

  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.message(), "'/d/z' 목록 실패: 목록 거부: /d/z");
  EXPECT_EQ(fs.data("/d/a"), "a");
  EXPECT_EQ(fs.data("/d/z/b"), "b");
}

TEST(VfsDeleteTree, FailuresAnswerTheFamilysTexts) {
  struct Case {
    const char* what;
    std::vector<TransferItem> items;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a missing file", {{"/gone", EntryKind::File}}, "'/gone' 삭제 실패: 없음: /gone"},
      // The name holding '/' cannot be addressed, so its folder stays full.
      {"a folder left holding an unaddressable name", {{"/d", EntryKind::Folder}},
       "'/d' 폴더 삭제 실패: 비어 있지 않음: /d"},
  };
  // A fresh tree for each case, because a delete that fails may already have removed other
  // entries.
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.add_file("/d/a", "a");
    fs.plant("/d", "x/y", EntryKind::File);
    auto removed = delete_tree(fs, c.items, worded(), no_job_hooks());
    ASSERT_FALSE(removed) << c.what;
    EXPECT_EQ(removed.message(), c.message) << c.what;
  }
}

TEST(VfsDeleteTree, NameSeparatorsOfTheCallerDecideWhatCanBeAddressed) {
  MemoryFileSystem fs;
  // Going by this set, the engine would take "a\\b" for a name it cannot address, and "/d" would
  // stay full. The narrower `name_separators` below lets it through, and removing "/d/a\\b" works
  // because the in-memory paths are cut at '/' only. Both the file and its folder then count.
  fs.separator_set = "/\\";
  fs.plant("/", "d", EntryKind::Folder);
  fs.plant("/d", "a\\b", EntryKind::File);
  DeleteOptions options;
  options.name_separators = "/";
  auto removed = delete_tree(fs, {{"/d", EntryKind::Folder}}, options, no_job_hooks());
  ASSERT_TRUE(removed) << removed.message();
  EXPECT_EQ(removed.value().entries(), 2u);
  EXPECT_FALSE(fs.exists("/d"));
}

TEST(VfsDeleteTree, CancelStopsBeforeTheNextEntryWithTheFamilysText) {
  MemoryFileSystem fs;
  fs.add_file("/d/a", "a");
  fs.add_file("/d/b", "b");
  RecordingHooks hooks;
  // Set once "/d/a" is gone, so the check before "/d/b" ends the job: "b" stays, and so does its
  // folder.
  fs.on_remove = [&](const std::string&) { hooks.cancel = true; };
  DeleteOptions options;
  options.texts.cancelled = "삭제가 취소되었습니다";

  auto removed = delete_tree(fs, {{"/d", EntryKind::Folder}}, options, hooks);

  ASSERT_FALSE(removed);
  // The family's text replaces the message only; the code still tells a cancel from other
  // failures.
  EXPECT_EQ(removed.error().code, kCancelledCode);
  EXPECT_EQ(removed.message(), "삭제가 취소되었습니다");
  EXPECT_EQ(fs.names("/d"), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace bm::vfs::test
