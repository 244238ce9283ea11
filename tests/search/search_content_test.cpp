// Reading file contents for a search, and the pool that reads them on
// several threads: every byte read whichever way the end of a file is found,
// and the outcomes handed back in the order the entries were added.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/temp_env.h"
#include "search/search_content.h"
#include "search/search_pool.h"

namespace bm::search {
namespace {

namespace fs = std::filesystem;

TextMatcher matcher_for(const std::string& text) {
  SearchOptions o;
  o.text = text;
  return std::move(*compile_criteria(o).value().text);
}

// Bytes that differ from place to place, so that a piece read twice or
// skipped shows.
std::string patterned(size_t size) {
  std::string bytes(size, ' ');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

TEST(SearchContent, EveryByteIsReadAtEverySizeWhicheverWayTheEndIsFound) {
  test::TempDir dir;
  const size_t first_read = 64 * 1024;
  const size_t sizes[] = {0, 1, 100, first_read - 1, first_read, first_read + 1, 3 * first_read + 5, (5u << 20) / 2 + 3};
  int dir_fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  ContentTester tester(matcher_for("zz"));
  for (size_t size : sizes) {
    const std::string name = "f" + std::to_string(size);
    const std::string bytes = patterned(size);
    test::write_file(dir.path() / name, bytes + "zz");
    struct stat own;
    ASSERT_EQ(::lstat((dir.path() / name).c_str(), &own), 0);
    for (bool short_read_ends : {false, true}) {
      EntryFacts facts;
      EXPECT_TRUE(tester.is_hit(dir_fd, name.c_str(), DT_REG, &facts, short_read_ends)) << size;
      EXPECT_EQ(tester.content(), bytes + "zz") << size << " " << short_read_ends;
      EXPECT_EQ(facts.size, static_cast<uint64_t>(own.st_size));
      EXPECT_EQ(facts.modified, static_cast<int64_t>(own.st_mtim.tv_sec) * 1000 + own.st_mtim.tv_nsec / 1000000);
    }
  }
  ::close(dir_fd);
}

// A cancelled search stops reading: a set stop flag ends the file at its
// next read, and a file whose test ends after it is no hit.
TEST(SearchContent, AStopFlagEndsTheReadingAndTheFileIsNoHit) {
  test::TempDir dir;
  test::write_file(dir.path() / "big.txt", std::string(3u << 20, 'x') + "needle");
  int dir_fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  std::atomic<bool> stop{false};
  ContentTester tester(matcher_for("needle"));
  tester.stop_when(&stop);
  for (bool short_read_ends : {false, true}) {
    stop = false;
    EXPECT_TRUE(tester.is_hit(dir_fd, "big.txt", DT_REG, nullptr, short_read_ends));
    stop = true;
    EXPECT_FALSE(tester.is_hit(dir_fd, "big.txt", DT_REG, nullptr, short_read_ends));
    EXPECT_EQ(tester.content().size(), 0u) << "nothing is read once stopped";
  }
  ::close(dir_fd);
}

TEST(SearchContent, OnlyDiskAndMemoryFileSystemsEndAtAShortRead) {
  // Kernel information files report a size of 0 and hold more: they are
  // read by the size reported, as every other file system's files.
  EXPECT_FALSE(reads_end_short(-1, "/proc/self"));
  EXPECT_FALSE(reads_end_short(-1, "/sys"));
  EXPECT_FALSE(reads_end_short(-1, "/no/such/folder"));
  if (fs::is_directory("/dev/shm")) {
    EXPECT_TRUE(reads_end_short(-1, "/dev/shm"));
  }
  int proc_fd = ::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(proc_fd, 0);
  EXPECT_FALSE(reads_end_short(proc_fd));
  ContentTester tester(matcher_for("Name"));
  EXPECT_FALSE(tester.is_hit(proc_fd, "status", DT_REG, nullptr, reads_end_short(proc_fd)));
  ::close(proc_fd);
}

// Entries of folders the pool holds a descriptor of and of folders it opens
// by path, mixed in one stream: the hits come back in the order added, with
// their paths, and every batch is handed back.
TEST(SearchContent, ThePoolHandsBackHitsInTheOrderAddedWithOrWithoutADescriptor) {
  test::TempDir dir;
  const std::vector<std::string> folders = {"one", "two", "three"};
  std::vector<std::string> expected;
  for (const auto& folder : folders) {
    fs::create_directory(dir.path() / folder);
    for (int i = 0; i < 150; ++i) {
      const std::string name = "f" + std::to_string(i);
      const bool hit = i % 3 != 1;
      test::write_file(dir.path() / folder / name, patterned(static_cast<size_t>(i * 37)) + (hit ? "needle" : "pin"));
    }
  }
  SearchOptions options;
  options.text = "needle";
  for (size_t threads : {size_t{0}, size_t{3}}) {
    ContentPool pool(options, matcher_for("needle"), std::make_shared<std::atomic<bool>>(false), threads);
    std::vector<std::string> found;
    auto take_back = [&](bool wait) {
      while (auto batch = pool.take_oldest(wait)) {
        for (const PooledEntry& entry : batch->entries) {
          if (entry.hit) found.push_back(batch->path_of(entry));
        }
        pool.recycle(std::move(batch));
      }
    };
    expected.clear();
    uint64_t serial = 0;
    // The folders in turn, each in two stretches, the second after a
    // stretch of the next folder (as when the walk comes back from a
    // sub-folder), each stretch with and without a descriptor.
    for (int stretch = 0; stretch < 2; ++stretch) {
      for (size_t k = 0; k < folders.size(); ++k) {
        const std::string path = (dir.path() / folders[k]).string();
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ListedFolder listed;
        listed.serial = ++serial;
        listed.fd = fd;
        listed.path = path;
        if ((k + stretch) % 2 == 0) listed.held = pool.hold_folder(fd);
        for (int i = stretch * 75; i < stretch * 75 + 75; ++i) {
          const std::string name = "f" + std::to_string(i);
          if (i % 3 != 1) expected.push_back(path + "/" + name);
          if (pool.add(listed, name.c_str(), DT_REG)) take_back(false);
        }
        ::close(fd);  // what the pool holds stays open for it
      }
    }
    take_back(true);
    EXPECT_EQ(pool.waiting(), 0u);
    EXPECT_EQ(found, expected) << threads << " helpers";
  }
}

}  // namespace
}  // namespace bm::search
