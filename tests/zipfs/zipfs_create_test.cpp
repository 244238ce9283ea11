// Creation: layout of the new archive, UTC times, progress, and failures or
// cancellation leaving no archive and any old file intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "zipfs/zipfs.h"
#include "zipfs/zipfs_writer.h"
#include "zipfs_fixture.h"

namespace bm::zipfs {
namespace {

using test::read_file;
using test::RecordingHooks;
using test::write_file;

// Milliseconds, as listings report them. The second is even, so the two-second steps of a ZIP time
// hold it exactly.
constexpr int64_t kMarch15 = 1710506096000;  // 2024-03-15 12:34:56 UTC

// Folds success and failure into one string, so that a table can expect either a count or a
// message.
std::string outcome(const Result<uint64_t>& r) { return r ? std::to_string(r.value()) : r.message(); }
std::string outcome(const Result<ZipReport>& r) { return r ? std::to_string(r.value().files) : r.message(); }

class ZipCreate : public test::ZipTest {
 protected:
  std::string archive() const { return scratch_ / "new.zip"; }
  // Takes seconds, not milliseconds, and sets the access time along with the modification time.
  void set_mtime(const std::string& path, int64_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
};

TEST_F(ZipCreate, FoldersFirstThenFilesWithUtcTimes) {
  std::string folder = scratch_ / "src/album";
  write_file(folder + "/one.txt", "one");
  write_file(folder + "/two.txt", std::string(100000, 'x'));
  std::filesystem::create_directories(folder + "/empty");
  set_mtime(folder + "/one.txt", kMarch15 / 1000 + 1);  // the odd second is dropped
  RecordingHooks hooks;
  // Only files are counted: the archive has four entries, but the answer and the progress total
  // are 2.
  EXPECT_EQ(outcome(create(archive(), {folder}, hooks)), "2");
  auto listing = list_archive(archive()).value();
  ASSERT_EQ(listing.size(), 4u);
  EXPECT_EQ(listing[0].path, "album");
  EXPECT_EQ(listing[1].path, "album/empty");
  EXPECT_TRUE(listing[1].is_dir);
  // 1980-01-01 00:00 UTC, the earliest date a ZIP time can hold: the folder on disk does not lend
  // its own time.
  EXPECT_EQ(listing[0].modified, 315532800000);
  // The order of the two files is not fixed, so one.txt is looked up by name. Its time was set to
  // 12:34:57 and comes back as 12:34:56.
  for (size_t i = 2; i < 4; ++i) {
    if (listing[i].path == "album/one.txt") {
      EXPECT_EQ(listing[i].modified, kMarch15);
    }
  }
  ASSERT_EQ(hooks.events.size(), 2u);
  EXPECT_EQ(hooks.events[0].done, 1u);
  EXPECT_EQ(hooks.events[1].done, 2u);
  EXPECT_EQ(hooks.events[1].total, 2u);
  EXPECT_EQ(std::system(("unzip -tq '" + archive() + "' >/dev/null").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(archive() + ".vqtmp"));
}

TEST_F(ZipCreate, EmptySourcesMakeAnEmptyArchive) {
  RecordingHooks hooks;
  EXPECT_EQ(outcome(create(archive(), {}, hooks)), "0");
  EXPECT_TRUE(list_archive(archive()).value().empty());
  EXPECT_TRUE(hooks.events.empty());
}

TEST_F(ZipCreate, FailuresKeepTheOldFile) {
  write_file(archive(), "precious");
  write_file(scratch_ / "a/x.txt", "a");
  write_file(scratch_ / "b/x.txt", "b");
  // The first two sources have no final name to store. The next is absent, and the last two pairs
  // each give one entry name twice: x.txt from two folders, then the folder a reached by two
  // spellings.
  struct Case {
    std::vector<std::string> sources;
    std::string answer;
  } cases[] = {
      {{"/"}, "잘못된 경로"},
      {{scratch_ / "a/.."}, "잘못된 경로"},
      {{scratch_ / "missing.txt"}, "'missing.txt' 열기 실패: No such file or directory (os error 2)"},
      {{scratch_ / "a/x.txt", scratch_ / "b/x.txt"}, "'x.txt' 추가 실패: invalid Zip archive: Duplicate filename"},
      {{scratch_ / "a", scratch_ / "b/../a"}, "폴더 항목 추가 실패: invalid Zip archive: Duplicate filename"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(create(archive(), c.sources, no_job_hooks())), c.answer);
    // Checked after every case, so each one starts with the old file still in place.
    EXPECT_EQ(read_file(archive()), "precious");
    EXPECT_FALSE(std::filesystem::exists(archive() + ".vqtmp"));
  }
}

TEST_F(ZipCreate, CancellingLeavesNoArchive) {
  write_file(scratch_ / "src/a.txt", "a");
  write_file(scratch_ / "src/b.txt", "b");
  RecordingHooks hooks;
  hooks.cancel = true;
  EXPECT_EQ(outcome(create(archive(), {scratch_ / "src"}, hooks)), "작업이 취소되었습니다");
  EXPECT_FALSE(std::filesystem::exists(archive()));
  EXPECT_FALSE(std::filesystem::exists(archive() + ".vqtmp"));
}

TEST_F(ZipCreate, AnArchiveInsideItsSourceIsNotPackedIntoItself) {
  std::string folder = scratch_ / "src";
  write_file(folder + "/a.txt", "a");
  write_file(folder + "/pack.zip", "old archive");
  // The target lies in the folder being packed, yet only a.txt counts. The two entries listed are
  // the folder src and that file.
  EXPECT_EQ(outcome(create(folder + "/pack.zip", {folder}, no_job_hooks())), "1");
  EXPECT_EQ(list_archive(folder + "/pack.zip").value().size(), 2u);
}

TEST_F(ZipCreate, WriterUsesZip64WhereNeeded) {
  std::string path = archive();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  {
    ZipWriter writer(fd);
    // The two numbers are a ZIP date and time. 0x586F is 44 years after 1980, month 3, day 15;
    // 0x645C is 12:34 and 28 two-second steps, which gives kMarch15.
    ASSERT_TRUE(writer.start_file("large-flag.txt", NewFileOptions{{0x586F, 0x645C}, true}));
    ASSERT_TRUE(writer.write("zip64 sizes\n", 12));
    // More entries than a classic end record can count.
    for (int i = 0; i < 65540; ++i) ASSERT_TRUE(writer.add_folder("f" + std::to_string(i)));
    ASSERT_TRUE(writer.finish());
  }
  ::close(fd);
  auto listing = list_archive(path).value();
  // 65540 folders and one file. A classic end record counts in 16 bits, up to 65535, so a full
  // listing has to come from the zip64 records.
  ASSERT_EQ(listing.size(), 65541u);
  EXPECT_EQ(listing[0].modified, kMarch15);
  EXPECT_EQ(listing[0].size, 12u);
  EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace bm::zipfs
