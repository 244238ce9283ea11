// The tree-transfer engine over the in-memory file system: downloads into a
// local folder, uploads and copies between two file systems, conflict
// policies, untrusted names, cancel and progress.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"
#include "vfs/memory_fs.h"
#include "vfs/vfs_test_support.h"

namespace bm::vfs::test {
namespace {

using Tree = std::set<std::string>;

TEST(VfsTransfer, DownloadsATreeWithFoldersFirstAndTwoEventsPerFile) {
  MemoryFileSystem remote;
  remote.add_file("/proj/x.txt", "xx");
  remote.add_file("/proj/sub/y.txt", "yyy");
  remote.add_folder("/proj/empty");
  remote.add_file("/top.txt", "t");
  ScratchFolder dest;
  LocalFileSystem local;
  RecordingHooks hooks;
  TransferOptions options;
  // Affects only the names shown in progress events; the files still land in real subfolders, as
  // the tree check shows.
  options.progress_separator = '\\';

  // The first item brings its kind along, while the second leaves it to the engine to find out.
  auto report = transfer_tree(remote, {{"/proj", EntryKind::Folder}, {"/top.txt", std::nullopt}}, local,
                              dest.path(), options, hooks);

  ASSERT_TRUE(report) << report.message();
  EXPECT_EQ(report.value().files, 3u);
  EXPECT_EQ(tree_of(dest.path()),
            (Tree{"proj", "proj/empty", "proj/sub", "proj/sub/y.txt", "proj/x.txt", "top.txt"}));
  EXPECT_EQ(read_file(dest / "proj/sub/y.txt"), "yyy");
  // Each file reports once before and once after its copy, with `done` going up by one. The total
  // is already 3 in the first event, so the tree has been counted by then. "sub" sorts before
  // "x.txt", and folders raise no event, not even the empty one.
  std::vector<ProgressEvent> expected{{"proj\\sub\\y.txt", 0, 3}, {"proj\\sub\\y.txt", 1, 3},
                                      {"proj\\x.txt", 1, 3},      {"proj\\x.txt", 2, 3},
                                      {"top.txt", 2, 3},          {"top.txt", 3, 3}};
  EXPECT_EQ(hooks.events, expected);
}

// One row of the policy table. `source_time` is weighed against the target's fixed time of 100.
struct PolicyCase {
  const char* name;
  ConflictPolicy policy;
  int64_t source_time;
  Tree names;               // what the target folder holds afterwards
  const char* a_txt;        // the data of a.txt afterwards
  const char* numbered;     // the data of "a (3).txt" afterwards, or "<missing>"
  uint64_t files, skipped;
};

class VfsPolicy : public testing::TestWithParam<PolicyCase> {};

// The target holds a.txt ("old", time 100) and "a (2).txt"; the source a.txt is "new".
TEST_P(VfsPolicy, AppliesThePolicyToATakenName) {
  const PolicyCase& c = GetParam();
  MemoryFileSystem source, target;
  source.add_file("/in/a.txt", "new", c.source_time);
  target.add_file("/out/a.txt", "old", 100);
  // Takes the first numbered name, so Rename has to go on to "a (3).txt" instead of replacing this
  // file.
  target.add_file("/out/a (2).txt", "two", 100);
  TransferOptions options;
  options.policy = c.policy;

  auto report = transfer_tree(source, {{"/in/a.txt", std::nullopt}}, target, "/out", options, no_job_hooks());

  ASSERT_TRUE(report) << report.message();
  auto names = target.names("/out");
  // The listing is turned into a set so that it can be compared with the names of the row.
  EXPECT_EQ(Tree(names.begin(), names.end()), c.names);
  EXPECT_EQ(target.data("/out/a.txt"), c.a_txt);
  EXPECT_EQ(target.data("/out/a (3).txt"), c.numbered);
  EXPECT_EQ(report.value().files, c.files);
  EXPECT_EQ(report.value().skipped, c.skipped);
}

// The Newer rows lie around the target's 100: 200 replaces, while 50 and the equal 100 keep, so a
// tie does not count as newer. Overwrite runs with the older time of 50 to show that it ignores
// times. The closing lambda names the tests after their rows; GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Policies, VfsPolicy,
    testing::Values(
        PolicyCase{"skip", ConflictPolicy::Skip, 200, {"a.txt", "a (2).txt"}, "old", "<missing>", 0, 1},
        PolicyCase{"rename", ConflictPolicy::Rename, 200, {"a.txt", "a (2).txt", "a (3).txt"}, "old", "new", 1, 0},
        PolicyCase{"newer_replaces", ConflictPolicy::Newer, 200, {"a.txt", "a (2).txt"}, "new", "<missing>", 1, 0},
        PolicyCase{"newer_keeps", ConflictPolicy::Newer, 50, {"a.txt", "a (2).txt"}, "old", "<missing>", 0, 1},
        PolicyCase{"newer_same_time_keeps", ConflictPolicy::Newer, 100, {"a.txt", "a (2).txt"}, "old", "<missing>", 0, 1},
        PolicyCase{"overwrite", ConflictPolicy::Overwrite, 50, {"a.txt", "a (2).txt"}, "new", "<missing>", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VfsTransfer, NumberedNamesKeepTheExtensionAndMergeFolders) {
  MemoryFileSystem source, target;
  source.add_file("/in/docs/.bashrc", "b");
  source.add_file("/in/docs/arc.tar.gz", "z");
  target.add_file("/out/docs/.bashrc", "old");
  target.add_file("/out/docs/arc.tar.gz", "old");
  TransferOptions options;
  options.policy = ConflictPolicy::Rename;

  auto report = transfer_tree(source, {{"/in/docs", std::nullopt}}, target, "/out", options, no_job_hooks());

  ASSERT_TRUE(report) << report.message();
  auto names = target.names("/out/docs");
  // The number goes before the last extension, so "arc.tar.gz" becomes "arc.tar (2).gz". The
  // leading dot of ".bashrc" starts no extension, so the number goes at the end. The taken folder
  // "docs" is merged into rather than numbered, even under Rename.
  EXPECT_EQ(Tree(names.begin(), names.end()),
            (Tree{".bashrc", ".bashrc (2)", "arc.tar (2).gz", "arc.tar.gz"}));
}

TEST(VfsTransfer, AFolderInTheWayOfAFileFailsUnlessSkippedOrRenamed) {
  // The first element spells out `std::pair` so that the type of the braced ones can be deduced.
  for (auto [policy, ok] : {std::pair{ConflictPolicy::Overwrite, false}, {ConflictPolicy::Newer, false},
                            {ConflictPolicy::Skip, true}, {ConflictPolicy::Rename, true}}) {
    MemoryFileSystem source, target;
    source.add_file("/in/a", "file");
    target.add_folder("/out/a");
    TransferOptions options;
    options.policy = policy;
    auto report = transfer_tree(source, {{"/in/a", std::nullopt}}, target, "/out", options, no_job_hooks());
    // Skip succeeds by leaving the file out and Rename by giving it another name. Overwrite and
    // Newer would have to replace the folder, which is refused.
    EXPECT_EQ(report.ok(), ok) << static_cast<int>(policy);
    if (!ok) {
      EXPECT_EQ(report.message(), "대상에 같은 이름의 폴더가 이미 있습니다: a");
    }
    // Holds for all four policies: the folder in the way is never turned into a file.
    EXPECT_EQ(target.find("/out/a")->kind, EntryKind::Folder);
  }
}

TEST(VfsTransfer, UntrustedNamesAreSkippedReportedAndNeverWritten) {
  MemoryFileSystem remote;
  remote.add_file("/share/good.txt", "g");
  remote.plant("/share", "..", EntryKind::File);
  remote.plant("/share", ".", EntryKind::Folder);
  remote.plant("/share", "", EntryKind::File);
  remote.plant("/share", "../../escape.txt", EntryKind::File);
  remote.plant("/share", "/etc/passwd", EntryKind::File);
  // The length of 8 counts the NUL: three letters, the NUL and four more.
  remote.plant("/share", std::string("nul\0name", 8), EntryKind::File);
  remote.plant("/share", "back\\slash", EntryKind::File);  // '\' is the target's separator below
  ScratchFolder outer;
  // The destination sits one level inside the scratch folder, so an escape can be seen:
  // "dest/share/../../escape.txt" would land directly in `outer`, which the tree check covers.
  write_file(outer / "dest/.keep", "");
  LocalFileSystem local;
  RecordingHooks hooks;

  // The second item selects a ".." directly, which shows that selected names are checked as well
  // as listed ones. It is reported as a bare "..", with no folder in front.
  auto report = transfer_tree(remote, {{"/share", EntryKind::Folder}, {"/share/..", EntryKind::File}}, local,
                              outer / "dest", TransferOptions{}, hooks);

  ASSERT_TRUE(report) << report.message();
  // On a POSIX disk '\\' is an ordinary character, so that name is written as a single file.
  EXPECT_EQ(tree_of(outer.path()), (Tree{"dest", "dest/.keep", "dest/share", "dest/share/back\\slash",
                                         "dest/share/good.txt"}));
  Tree untrusted(report.value().untrusted.begin(), report.value().untrusted.end());
  // Refused names are reported as received, joined to their folder: the empty name gives "share/"
  // and "/etc/passwd" gives "share//etc/passwd". The length of 14 is the 6 of "share/" plus the 8
  // of the name with the NUL.
  EXPECT_EQ(untrusted, (Tree{"share/..", "share/.", "share/", "share/../../escape.txt", "share//etc/passwd",
                             std::string("share/nul\0name", 14), ".."}));
  // Only the trusted files count toward the total.
  EXPECT_EQ(hooks.events.back(), (ProgressEvent{"share/good.txt", 2, 2}));

  // Toward a family that separates names with '\', that name is refused too.
  MemoryFileSystem plugin;
  // The in-memory tree would store "back\\slash" without trouble, so it is the engine, reading
  // this set, that has to refuse the name.
  plugin.separator_set = "\\/";
  plugin.add_folder("/root");
  auto upload = transfer_tree(remote, {{"/share", EntryKind::Folder}}, plugin, "/root", TransferOptions{},
                              no_job_hooks());
  ASSERT_TRUE(upload) << upload.message();
  EXPECT_EQ(plugin.names("/root/share"), std::vector<std::string>{"good.txt"});
}

TEST(VfsTransfer, AFolderThatIsALinkInTheTargetIsNotWrittenThrough) {
  MemoryFileSystem remote;
  remote.add_file("/pics/sub/evil.txt", "e");
  remote.add_file("/pics/ok.txt", "o");
  ScratchFolder outer;
  ::mkdir((outer / "elsewhere").c_str(), 0777);
  ::mkdir((outer / "dest").c_str(), 0777);
  ::mkdir((outer / "dest/pics").c_str(), 0777);
  // Writing to "dest/pics/sub/evil.txt" through this link would put the file into "elsewhere".
  ASSERT_EQ(::symlink((outer / "elsewhere").c_str(), (outer / "dest/pics/sub").c_str()), 0);
  LocalFileSystem local;

  auto report = transfer_tree(remote, {{"/pics", std::nullopt}}, local, outer / "dest", TransferOptions{},
                              no_job_hooks());

  ASSERT_TRUE(report) << report.message();
  // The folder is reported once, and the file below it gets no line of its own. The rest of "pics"
  // is still copied, as the last check shows.
  EXPECT_EQ(report.value().untrusted, std::vector<std::string>{"pics/sub"});
  EXPECT_EQ(tree_of(outer / "elsewhere"), Tree{});
  EXPECT_EQ(read_file(outer / "dest/pics/ok.txt"), "o");
}

TEST(VfsTransfer, CancelMidFileLeavesNoPartialFileAndKeepsTheOldTarget) {
  MemoryFileSystem remote;
  remote.add_file("/big.bin", std::string(40, 'n'));
  remote.add_file("/new.bin", std::string(40, 'n'));
  ScratchFolder dest;
  write_file(dest / "big.bin", "old contents");
  LocalFileSystem local;
  RecordingHooks hooks;
  // With the default `chunk` of 4 the totals run 4, 8, 12. The flag is set at 12 and tested in
  // that same step, so the read stops with 28 of the 40 bytes outstanding.
  remote.on_chunk = [&](uint64_t bytes) {
    if (bytes >= 12) hooks.cancel = true;
  };

  // One item has an older file at its target and the other has none, so both keeping the old data
  // and leaving no new name are tested.
  for (const char* item : {"/big.bin", "/new.bin"}) {
    // The flag is still set from the previous round and would stop this job before it read
    // anything.
    hooks.cancel = false;
    auto report = transfer_tree(remote, {{item, std::nullopt}}, local, dest.path(), TransferOptions{}, hooks);
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().code, codes::kCancelled);
    EXPECT_EQ(report.message(), "취소되었습니다");
  }
  EXPECT_EQ(tree_of(dest.path()), Tree{"big.bin"});
  EXPECT_EQ(read_file(dest / "big.bin"), "old contents");

  // The same toward a file system that is not local: nothing half written stays.
  MemoryFileSystem target;
  target.add_file("/out/big.bin", "old contents");
  // The callback moves from the source to the target, so the cancel now falls into `write_from`
  // and not into the read before it.
  target.on_chunk = remote.on_chunk;
  remote.on_chunk = nullptr;
  hooks.cancel = false;
  auto report = transfer_tree(remote, {{"/big.bin", std::nullopt}}, target, "/out", TransferOptions{}, hooks);
  ASSERT_FALSE(report);
  // `write_from` leaves its partial file behind on a cancel, so finding this one name shows that
  // the engine removed what it had begun.
  EXPECT_EQ(target.names("/out"), std::vector<std::string>{"big.bin"});
  EXPECT_EQ(target.data("/out/big.bin"), "old contents");
}

TEST(VfsTransfer, AReadFailingMidFileLeavesNoPartialFileAndKeepsTheOldTarget) {
  MemoryFileSystem remote;
  remote.add_file("/dir/old.bin", std::string(40, 'n'));
  remote.add_file("/dir/new.bin", std::string(40, 'n'));
  // With steps of 4 bytes the read breaks after the second one, 8 bytes into 40.
  remote.fail_read_after = 8;
  ScratchFolder dest;
  write_file(dest / "dir/old.bin", "old contents");
  LocalFileSystem local;

  for (const char* item : {"/dir/new.bin", "/dir/old.bin"}) {
    auto report = transfer_tree(remote, {{item, std::nullopt}}, local, dest / "dir", TransferOptions{},
                                no_job_hooks());
    ASSERT_FALSE(report);
    // Skipping five characters drops "/dir/" and leaves the bare file name. The engine's text
    // wraps the message that `read_to` gave.
    EXPECT_EQ(report.message(), "'" + std::string(item + 5) + "' 다운로드 실패: 연결이 끊겼습니다");
  }
  // The name without an earlier file must be absent, and no temporary name may be left beside the
  // old one.
  EXPECT_EQ(tree_of(dest.path()), (Tree{"dir", "dir/old.bin"}));
  EXPECT_EQ(read_file(dest / "dir/old.bin"), "old contents");
}

TEST(VfsTransfer, CancelBeforeAFileStopsTheJobThere) {
  MemoryFileSystem remote;
  for (const char* name : {"/f/1", "/f/2", "/f/3"}) remote.add_file(name, "d");
  ScratchFolder dest;
  LocalFileSystem local;
  RecordingHooks hooks;
  TransferOptions options;
  // Cancels from the progress report instead of from a chunk, so the stop falls between two files.
  // The second file reports `done` as 2 once it is placed, and the third is then never started.
  struct CancelAfterTwo final : JobHooks {
    // A reference member lets the const `progress` set the flag on the hooks it wraps.
    RecordingHooks& inner;
    explicit CancelAfterTwo(RecordingHooks& h) : inner(h) {}
    bool cancelled() const override { return inner.cancelled(); }
    void progress(std::string_view c, uint64_t done, uint64_t total) const override {
      if (done == 2) inner.cancel = true;
      inner.progress(c, done, total);
    }
  } cancelling(hooks);

  auto report = transfer_tree(remote, {{"/f", std::nullopt}}, local, dest.path(), options, cancelling);

  ASSERT_FALSE(report);
  EXPECT_EQ(tree_of(dest.path()), (Tree{"f", "f/1", "f/2"}));
}

TEST(VfsTransfer, MoveRemovesEachPlacedSourceAndTheEmptiedFolders) {
  MemoryFileSystem remote;
  remote.add_file("/m/a.txt", "a");
  remote.add_file("/m/sub/b.txt", "b");
  remote.add_file("/m/keep/c.txt", "c");
  ScratchFolder dest;
  // Occupies the name of "c.txt", so Skip leaves that file unplaced and its source must not be
  // removed.
  write_file(dest / "m/keep/c.txt", "mine");
  LocalFileSystem local;
  TransferOptions options;
  options.move = true;
  options.policy = ConflictPolicy::Skip;

  auto report = transfer_tree(remote, {{"/m", std::nullopt}}, local, dest.path(), options, no_job_hooks());

  ASSERT_TRUE(report) << report.message();
  EXPECT_EQ(report.value().files, 2u);
  // The files placed are "a.txt" and "sub/b.txt". Both are gone from the source, along with the
  // emptied "sub", while "keep" still holds the skipped file.
  EXPECT_EQ(report.value().skipped, 1u);
  // What the policy skipped stays with its folders.
  EXPECT_EQ(remote.names("/m"), std::vector<std::string>{"keep"});
  EXPECT_EQ(remote.data("/m/keep/c.txt"), "c");
  EXPECT_EQ(read_file(dest / "m/keep/c.txt"), "mine");
}

TEST(VfsTransfer, UploadsAndCopiesBetweenTwoRemoteFileSystemsThroughTemporaryNames) {
  ScratchFolder src;
  write_file(src / "up/a.txt", "aaa");
  // Ten bytes take three steps of the in-memory file system, so this file tests data put together
  // from several pieces.
  write_file(src / "up/deep/b.txt", "bbbbbbbbbb");
  MemoryFileSystem first, second;
  first.add_folder("/in");
  second.add_folder("/out");
  LocalFileSystem local(LocalFileSystem::Links::Follow);

  auto upload = transfer_tree(local, {{src / "up", std::nullopt}}, first, "/in", TransferOptions{}, no_job_hooks());
  ASSERT_TRUE(upload) << upload.message();
  // Reads what the upload above has just placed, so an error in either direction shows up in the
  // final data.
  auto copy = transfer_tree(first, {{"/in/up", std::nullopt}}, second, "/out", TransferOptions{}, no_job_hooks());
  ASSERT_TRUE(copy) << copy.message();

  EXPECT_EQ(second.data("/out/up/deep/b.txt"), "bbbbbbbbbb");
  auto names = second.names("/out/up");
  // An exact match of the names, so a temporary name left in the folder would fail it.
  EXPECT_EQ(Tree(names.begin(), names.end()), (Tree{"a.txt", "deep"}));
}

// Files of a folder the transfer made are placed without a lookup each;
// a name taken there meanwhile still goes by the policy.
TEST(VfsTransfer, AFolderMadeByTheTransferTakesItsFilesWithoutLookupsAndKeepsANameTakenMeanwhile) {
  struct Case {
    ConflictPolicy policy;
    const char* b_txt;  // the data of b.txt afterwards
    uint64_t files, skipped;
  };
  for (const Case& c : {Case{ConflictPolicy::Skip, "theirs", 1, 1}, Case{ConflictPolicy::Overwrite, "bb", 2, 0}}) {
    MemoryFileSystem source, target;
    source.add_file("/up/a.txt", "aa");
    source.add_file("/up/b.txt", "bb");
    target.add_folder("/out");
    // One byte per step makes the callback run from the very first byte of each file.
    source.chunk = 1;
    // Plays another writer at a chosen moment. "a.txt" is read first, when the target does not
    // hold it yet, so nothing happens. During the read of "b.txt", "a.txt" is in place and "b.txt"
    // is not, so "theirs" is planted just before the engine places its own. The second condition
    // keeps this to one time, and `exists` does not count as a lookup.
    source.on_chunk = [&](uint64_t) {
      if (target.exists("/out/up/a.txt") && !target.exists("/out/up/b.txt")) target.add_file("/out/up/b.txt", "theirs");
    };
    TransferOptions options;
    options.policy = c.policy;

    auto report = transfer_tree(source, {{"/up", std::nullopt}}, target, "/out", options, no_job_hooks());

    ASSERT_TRUE(report) << report.message();
    // Under Skip only "a.txt" is placed and "b.txt" is counted as skipped. Under Overwrite both
    // are placed, and "bb" replaces "theirs".
    EXPECT_EQ(report.value().files, c.files);
    EXPECT_EQ(report.value().skipped, c.skipped);
    EXPECT_EQ(target.data("/out/up/a.txt"), "aa");
    EXPECT_EQ(target.data("/out/up/b.txt"), c.b_txt);
    auto names = target.names("/out/up");
    EXPECT_EQ(Tree(names.begin(), names.end()), (Tree{"a.txt", "b.txt"}));
    // The destination and the folder are looked up; of the files only b.txt,
    // once its name was found taken.
    EXPECT_EQ(target.stat_calls, 3);
  }
}

TEST(VfsTransfer, AMissingDestinationIsRefused) {
  MemoryFileSystem source, target;
  source.add_file("/a", "a");
  // The engine makes folders below the destination but not the destination itself, so a mistyped
  // path fails instead of starting a new tree.
  auto report = transfer_tree(source, {{"/a", std::nullopt}}, target, "/nowhere", TransferOptions{}, no_job_hooks());
  ASSERT_FALSE(report);
  EXPECT_EQ(report.message(), "대상 폴더가 존재하지 않습니다");
}

}  // namespace
}  // namespace bm::vfs::test
