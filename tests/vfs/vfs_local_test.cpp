// The local disk behind the file-system interface, and one transfer over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"
#include "vfs/vfs_test_support.h"

namespace bm::vfs::test {
namespace {

using Tree = std::set<std::string>;

TEST(VfsLocal, VerbsAnswerTheEngineCodes) {
  ScratchFolder dir;
  write_file(dir / "a", "a");
  write_file(dir / "b", "b");
  LocalFileSystem fs;
  const auto& hooks = no_job_hooks();

  EXPECT_EQ(fs.stat(dir / "missing", hooks).error().code, codes::kNotFound);
  EXPECT_EQ(fs.mkdir(dir / "a", hooks).error().code, codes::kExists);
  EXPECT_EQ(fs.rename(dir / "a", dir / "b", false, hooks).error().code, codes::kExists);
  // The refused rename must have left the target's contents alone.
  EXPECT_EQ(read_file(dir / "b"), "b");
  ASSERT_TRUE(fs.rename(dir / "a", dir / "b", true, hooks));
  EXPECT_EQ(read_file(dir / "b"), "a");
  ASSERT_TRUE(fs.mkdir(dir / "sub", hooks));
  write_file(dir / "sub/x", "x");
  EXPECT_FALSE(fs.remove(dir / "sub", hooks));  // never a folder with contents
  // The explicit length of 3 keeps the NUL inside the path; handed on as a C string, it would end
  // after "a".
  EXPECT_FALSE(fs.stat(std::string("a\0b", 3), hooks));
  ASSERT_TRUE(::symlink("nowhere", (dir / "link").c_str()) == 0);
  // "nowhere" does not exist, so a lookup that followed the link would fail. An answer of kind
  // Link shows that the link itself was described.
  EXPECT_EQ(fs.stat(dir / "link", hooks).value().kind, EntryKind::Link);
}

TEST(VfsLocal, CopiesATreeBetweenLocalFoldersUnderThePolicy) {
  ScratchFolder src, dest;
  write_file(src / "t/a.txt", "new-a");
  write_file(src / "t/b/c.txt", "new-c");
  write_file(dest / "t/a.txt", "old-a");
  // The existing a.txt is newer than the source: "newer" keeps it.
  struct timespec later[2] = {{0, UTIME_OMIT}, {4102444800, 0}};
  // UTIME_OMIT leaves the access time alone; only the second entry, the modification time, is set,
  // far ahead of the clock that stamped the source file.
  ASSERT_EQ(::utimensat(AT_FDCWD, (dest / "t/a.txt").c_str(), later, 0), 0);
  LocalFileSystem from(LocalFileSystem::Links::Follow), to;
  RecordingHooks hooks;
  TransferOptions options;
  options.policy = ConflictPolicy::Newer;

  auto report = transfer_tree(from, {{src / "t", std::nullopt}}, to, dest.path(), options, hooks);

  ASSERT_TRUE(report) << report.message();
  EXPECT_EQ(tree_of(dest.path()), (Tree{"t", "t/a.txt", "t/b", "t/b/c.txt"}));
  EXPECT_EQ(read_file(dest / "t/a.txt"), "old-a");
  EXPECT_EQ(read_file(dest / "t/b/c.txt"), "new-c");
  EXPECT_EQ(report.value().files, 1u);
  EXPECT_EQ(report.value().skipped, 1u);
  // Listing order is the system's: only the counts are fixed.
  EXPECT_EQ(hooks.events.size(), 4u);
  // A skipped file still moves the count on: one file was placed and one skipped, yet the job ends
  // at 2 of 2. With one event before and one after each file, that makes the four events.
  EXPECT_EQ(hooks.events.back().done, 2u);
  EXPECT_EQ(hooks.events.back().total, 2u);
}

// Between two local folders the local tree engine does the work: modes and
// times travel with the bytes, links are left out as the source side says.
TEST(VfsLocal, LocalCopiesKeepModeAndTimesAndLeaveLinksOut) {
  ScratchFolder src, dest;
  write_file(src / "t/a.txt", std::string("bytes\0and more", 14));
  // Under the usual umask of 022 a newly created file would get 0644, so finding 0640 on the copy
  // shows that the mode was carried over.
  ASSERT_EQ(::chmod((src / "t/a.txt").c_str(), 0640), 0);
  // The first entry is the access time and the second the modification time. The odd nanoseconds
  // would expose a copy that keeps whole seconds only.
  struct timespec times[2] = {{1000000000, 5}, {1200000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (src / "t/a.txt").c_str(), times, 0), 0);
  ASSERT_EQ(::symlink("a.txt", (src / "t/ln").c_str()), 0);
  LocalFileSystem from, to;

  auto report = transfer_tree(from, {{src / "t", std::nullopt}}, to, dest.path(), TransferOptions{}, no_job_hooks());

  ASSERT_TRUE(report) << report.message();
  EXPECT_EQ(tree_of(dest.path()), (Tree{"t", "t/a.txt"}));
  EXPECT_EQ(read_file(dest / "t/a.txt"), std::string("bytes\0and more", 14));
  struct stat st {};
  ASSERT_EQ(::stat((dest / "t/a.txt").c_str(), &st), 0);
  // The mask drops the file-type bits, leaving the permissions with the set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(report.value().files, 1u);
  // Named relative to the transfer, starting with the selected folder, whereas `placed` below
  // holds full paths on both sides. The link is not counted in `files`.
  EXPECT_EQ(report.value().left_out, std::vector<std::string>{"t/ln"});
  ASSERT_EQ(report.value().placed.size(), 1u);
  EXPECT_EQ(report.value().placed[0].source, src / "t/a.txt");
  EXPECT_EQ(report.value().placed[0].target, dest / "t/a.txt");
}

// The second half works on the tree that the first half moved into `dest`, so the move has to
// succeed before the rest means anything.
TEST(VfsLocal, LocalMovesLeaveNothingBehindAndNeverIntoThemselves) {
  ScratchFolder src, dest;
  write_file(src / "m/x", "x");
  write_file(src / "m/s/y", "y");
  LocalFileSystem from, to;
  TransferOptions move;
  move.move = true;

  auto moved = transfer_tree(from, {{src / "m", std::nullopt}}, to, dest.path(), move, no_job_hooks());

  ASSERT_TRUE(moved) << moved.message();
  EXPECT_EQ(tree_of(dest.path()), (Tree{"m", "m/s", "m/s/y", "m/x"}));
  EXPECT_EQ(tree_of(src.path()), Tree{});
  EXPECT_EQ(read_file(dest / "m/s/y"), "y");

  // The destination "m/s" lies inside the source "m", so a copy would keep meeting its own output.
  // It has to be refused before anything is written, which the last check confirms: "m/s" still
  // holds just "y".
  auto into_itself = transfer_tree(from, {{dest / "m", std::nullopt}}, to, dest / "m/s", TransferOptions{},
                                   no_job_hooks());
  ASSERT_FALSE(into_itself);
  EXPECT_NE(into_itself.message().find("자기 자신 안으로"), std::string::npos) << into_itself.message();
  EXPECT_EQ(tree_of(dest / "m/s"), Tree{"y"});
}

}  // namespace
}  // namespace bm::vfs::test
