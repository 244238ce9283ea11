// The archive as a file system of the transfer engine: uploads into it,
// downloads out of it, renames and deletes, each verb one rewrite.
#include <gtest/gtest.h>

#include "vfs/vfs_delete.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"
#include "zipfs/zipfs.h"
#include "zipfs/zipfs_vfs.h"
#include "zipfs_fixture.h"

namespace bm::zipfs {
namespace {

using test::paths_of;
using test::read_file;
using test::write_file;

// Each test opens a scratch copy of tree.zip as a file system and drives it through the engine's
// transfer and delete calls or its own verbs. Results are then read back by a separate listing of
// the file on disk, which shows that the changes reached the archive and not just the open object.
// That object stays in use across the changes, so it must also answer for the new contents.
class ZipVfs : public test::ZipTest {};

TEST_F(ZipVfs, UploadsIntoAndDownloadsOutOfAnArchive) {
  std::string zip = copy_of("tree.zip");
  write_file(scratch_ / "src/pics/a.jpg", "jpeg");
  write_file(scratch_ / "src/pics/deep/b.png", "png");
  auto opened = ZipFileSystem::open_archive(zip, std::nullopt);
  ASSERT_TRUE(opened.ok()) << opened.message();
  ZipFileSystem& archive = *opened.value();
  vfs::LocalFileSystem local;
  auto up = vfs::transfer_tree(local, {{scratch_ / "src/pics", std::nullopt}}, archive, "docs", {}, no_job_hooks());
  ASSERT_TRUE(up.ok()) << up.message();
  // Only files are counted; the two folders made on the way are not.
  EXPECT_EQ(up.value().files, 2u);
  auto paths = paths_of(zip);
  // The copy starts with five entries, so skipping five leaves what the upload appended. Both
  // folders come before the files they hold.
  EXPECT_EQ(std::vector<std::string>(paths.begin() + 5, paths.end()),
            (std::vector<std::string>{"docs/pics/", "docs/pics/deep/", "docs/pics/a.jpg", "docs/pics/deep/b.png"}));

  std::string out = scratch_ / "out";
  std::filesystem::create_directories(out);
  // The same open archive serves the download, so it must find entries added since it was opened.
  auto down = vfs::transfer_tree(archive, {{"docs/pics", std::nullopt}}, local, out, {}, no_job_hooks());
  ASSERT_TRUE(down.ok()) << down.message();
  EXPECT_EQ(read_file(out + "/pics/deep/b.png"), "png");
}

TEST_F(ZipVfs, RenameRemoveAndConflicts) {
  std::string zip = copy_of("tree.zip");
  auto opened = ZipFileSystem::open_archive(zip, std::nullopt);
  ASSERT_TRUE(opened.ok());
  ZipFileSystem& archive = *opened.value();
  // The third argument decides about a taken target: false refuses with kExists and leaves
  // docs/a.txt in place for the next call, true replaces the target.
  EXPECT_EQ(archive.rename("docs/a.txt", "docs2/c.txt", false, no_job_hooks()).error().code, vfs::codes::kExists);
  EXPECT_TRUE(archive.rename("docs/a.txt", "docs2/c.txt", true, no_job_hooks()));
  EXPECT_EQ(archive.mkdir("docs", no_job_hooks()).error().code, vfs::codes::kExists);
  auto removed = vfs::delete_tree(archive, {{"docs", std::nullopt}}, {}, no_job_hooks());
  ASSERT_TRUE(removed.ok()) << removed.message();
  // One docs2/c.txt remains: the rename replaced the old entry instead of adding a second, and the
  // delete of docs did not reach docs2, which merely shares its first letters.
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"docs2/c.txt"}));
  EXPECT_EQ(archive.stat("docs", no_job_hooks()).error().code, vfs::codes::kNotFound);
}

}  // namespace
}  // namespace bm::zipfs
