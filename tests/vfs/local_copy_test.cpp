// Files copied into place one by one (by path and by name within open
// folders, through unnamed and named temporary files), and whole trees on
// several threads.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/job_hooks.h"
#include "vfs/local_copy.h"
#include "vfs/local_paths.h"
#include "vfs/local_tree.h"
#include "vfs_test_support.h"

namespace bm::vfs {
namespace {

using test::ScratchFolder;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& content, mode_t mode = 0644) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  ::chmod(path.c_str(), mode);
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Every byte value in turn, so that a shifted, cut or padded copy shows.
std::string all_bytes(size_t n) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  return out;
}

size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class OpenFolder {
 public:
  explicit OpenFolder(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct Staging {
  const char* what;
  bool unnamed;   // an unnamed temporary file where the file system has them
  bool relative;  // names within open folders, else whole paths
};

class LocalCopyStaging : public ::testing::TestWithParam<Staging> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_ / "src");
    std::filesystem::create_directories(scratch_ / "dst");
    src_dir_ = std::make_unique<OpenFolder>(scratch_ / "src");
    dst_dir_ = std::make_unique<OpenFolder>(scratch_ / "dst");
    control_.unnamed_staging = GetParam().unnamed;
  }

  FileAt src(const std::string& name) const {
    return FileAt{GetParam().relative ? src_dir_->fd() : AT_FDCWD, scratch_ / ("src/" + name)};
  }
  FileAt dst(const std::string& name) const {
    return FileAt{GetParam().relative ? dst_dir_->fd() : AT_FDCWD, scratch_ / ("dst/" + name)};
  }

  ScratchFolder scratch_;
  std::unique_ptr<OpenFolder> src_dir_;
  std::unique_ptr<OpenFolder> dst_dir_;
  ByteCopyControl control_;
};

TEST_P(LocalCopyStaging, BytesModesTimesAndAttributesArriveWhole) {
  struct Case {
    size_t size;
    mode_t mode;
  };
  const std::vector<Case> cases{{0, 0600}, {1, 0644}, {4096, 0640}, {65537, 0755}, {300000, 0444}, {5000, 04711}};
  std::vector<std::string> expected_names;
  for (const auto& c : cases) {
    std::string name = "f" + std::to_string(c.size) + "-" + std::to_string(c.mode);
    expected_names.push_back(name);
    std::string path = scratch_ / ("src/" + name);
    write_file(path, all_bytes(c.size), c.mode);
    std::string note = "kept " + name;
    bool attributes = ::setxattr(path.c_str(), "user.note", note.data(), note.size(), 0) == 0;
    struct timespec times[2] = {{1'400'000'000, 5}, {1'500'000'000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    FileAt to = dst(name);
    auto copied = copy_file_atomically(src(name), to, Placement::Fresh, control_);
    ASSERT_TRUE(copied) << name << ": " << copied.message();
    EXPECT_EQ(to.path, scratch_ / ("dst/" + name));
    std::string out = scratch_ / ("dst/" + name);
    struct stat st {};  // before reading, which may move the access time
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(read_all(out), all_bytes(c.size)) << name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << name;
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000) << name;
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << name;
    EXPECT_EQ(st.st_atim.tv_sec, 1'400'000'000) << name;
    if (attributes) {
      char value[64] = {};
      ssize_t n = ::getxattr(out.c_str(), "user.note", value, sizeof value);
      EXPECT_EQ(std::string(value, n > 0 ? static_cast<size_t>(n) : 0), note) << name;
    }
  }
  std::sort(expected_names.begin(), expected_names.end());
  // No temporary file stays behind.
  EXPECT_EQ(names_in(scratch_ / "dst"), expected_names);
}

TEST_P(LocalCopyStaging, AnEntryAtTheTargetIsReplacedOnlyWhenAskedFor) {
  write_file(scratch_ / "src/x.txt", "new");
  write_file(scratch_ / "dst/x.txt", "old");

  FileAt fresh = dst("x.txt");
  auto refused = copy_file_atomically(src("x.txt"), fresh, Placement::Fresh, control_);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.message().find(os_text(EEXIST)), std::string::npos) << refused.message();
  EXPECT_EQ(read_all(scratch_ / "dst/x.txt"), "old");
  EXPECT_EQ(names_in(scratch_ / "dst"), std::vector<std::string>{"x.txt"});

  // A name another job took first gives way to the next free one.
  FileAt numbered = dst("x.txt");
  int asked = 0;
  auto next_free = [&]() -> std::optional<std::string> {
    ++asked;
    return scratch_ / "dst/x (2).txt";
  };
  auto placed = copy_file_atomically(src("x.txt"), numbered, Placement::Fresh, control_, next_free);
  ASSERT_TRUE(placed) << placed.message();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(numbered.path, scratch_ / "dst/x (2).txt");
  EXPECT_EQ(read_all(scratch_ / "dst/x (2).txt"), "new");
  EXPECT_EQ(read_all(scratch_ / "dst/x.txt"), "old");

  FileAt replace = dst("x.txt");
  auto replaced = copy_file_atomically(src("x.txt"), replace, Placement::Replace, control_);
  ASSERT_TRUE(replaced) << replaced.message();
  EXPECT_EQ(read_all(scratch_ / "dst/x.txt"), "new");
  EXPECT_EQ(names_in(scratch_ / "dst"), (std::vector<std::string>{"x (2).txt", "x.txt"}));
}

TEST_P(LocalCopyStaging, RenamesIntoPlaceNeverReplaceAFreshTarget) {
  write_file(scratch_ / "src/a", "moved");
  write_file(scratch_ / "dst/a", "there");
  EXPECT_EQ(rename_into_place(src("a"), dst("a"), Placement::Fresh), EEXIST);
  EXPECT_EQ(read_all(scratch_ / "dst/a"), "there");
  EXPECT_EQ(rename_into_place(src("a"), dst("b"), Placement::Fresh), 0);
  EXPECT_EQ(read_all(scratch_ / "dst/b"), "moved");
  EXPECT_EQ(names_in(scratch_ / "src"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ways, LocalCopyStaging,
                         ::testing::Values(Staging{"unnamed_by_path", true, false},
                                           Staging{"unnamed_in_open_folders", true, true},
                                           Staging{"named_by_path", false, false},
                                           Staging{"named_in_open_folders", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Many folders, some deep, of many small files: every file arrives whole on
// several threads, and no folder stays open after the job.
TEST(LocalTreeCopy, ManyFoldersArriveWholeAndNoFolderStaysOpen) {
  ScratchFolder scratch;
  std::vector<std::string> files;
  std::string deep = "src";
  for (int level = 0; level < 40; ++level) {
    deep += "/l" + std::to_string(level);
    files.push_back(deep + "/x" + std::to_string(level));
  }
  for (int i = 0; i < 900; ++i) files.push_back("src/wide" + std::to_string(i % 30) + "/f" + std::to_string(i));
  for (size_t i = 0; i < files.size(); ++i) write_file(scratch / files[i], all_bytes(i * 13 % 9000));
  std::filesystem::create_directories(scratch / "dst");

  for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    std::filesystem::remove_all(scratch / "dst/src");
    size_t before = open_descriptors();
    {
      LocalCopyOptions options;
      options.threads = threads;
      TreeTransfer tree(ConflictPolicy::Skip, no_job_hooks(), options, "copy", files.size());
      ASSERT_TRUE(tree.transfer(scratch / "src", scratch / "dst/src", TreeMode::Copy));
      auto finished = tree.finish();
      ASSERT_TRUE(finished) << finished.message();
      EXPECT_EQ(tree.processed(), files.size());
      EXPECT_EQ(open_descriptors(), before);
    }
    for (size_t i = 0; i < files.size(); ++i) {
      ASSERT_EQ(read_all(scratch / ("dst/" + files[i])), all_bytes(i * 13 % 9000)) << files[i];
    }
  }
}

// The files of a folder are handed over before the walk goes deeper, so a
// deep tree holds few folders open at any time.
TEST(LocalTreeCopy, ADeepTreeHoldsFewFoldersOpen) {
  ScratchFolder scratch;
  std::string level = "src";
  for (int depth = 0; depth < 80; ++depth) {
    write_file(scratch / (level + "/a" + std::to_string(depth)), "at " + std::to_string(depth));
    write_file(scratch / (level + "/b" + std::to_string(depth)), "also at " + std::to_string(depth));
    level += "/d";
  }
  std::filesystem::create_directories(scratch / "dst");
  size_t before = open_descriptors();
  size_t most = before;
  JobHookFns hooks;
  hooks.on_progress = [&](std::string_view, const std::string&, uint64_t, uint64_t) {
    most = std::max(most, open_descriptors());
  };
  LocalCopyOptions options;
  options.threads = 1;
  TreeTransfer tree(ConflictPolicy::Skip, hooks, options, "copy", 160);
  ASSERT_TRUE(tree.transfer(scratch / "src", scratch / "dst/src", TreeMode::Copy));
  ASSERT_TRUE(tree.finish());
  EXPECT_EQ(tree.processed(), 160u);
  // The folder pair being copied, and the listing's own descriptor.
  EXPECT_LE(most - before, 4u);
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(read_all(scratch / "dst/src/d/d/b2"), "also at 2");
}

// A file that appears in a folder the job has just made is never replaced:
// the copy meant for that name fails and the file stays as it was.
TEST(LocalTreeCopy, AFileAppearingInAFreshFolderIsNeverReplaced) {
  ScratchFolder scratch;
  write_file(scratch / "src/a", "a from the job");
  write_file(scratch / "src/b", "b from the job");
  std::filesystem::create_directories(scratch / "dst");
  JobHookFns hooks;
  std::string intruder;
  // After the first file is placed, the other name is taken by someone else.
  hooks.on_progress = [&](std::string_view, const std::string& current, uint64_t done, uint64_t) {
    if (done != 1 || !intruder.empty()) return;
    intruder = current == "a" ? "b" : "a";
    write_file(scratch / ("dst/src/" + intruder), "someone else's");
  };
  LocalCopyOptions options;
  options.threads = 1;
  TreeTransfer tree(ConflictPolicy::Overwrite, hooks, options, "copy", 2);
  auto walked = tree.transfer(scratch / "src", scratch / "dst/src", TreeMode::Copy);
  auto finished = walked ? tree.finish() : walked;
  ASSERT_FALSE(finished);
  EXPECT_NE(finished.message().find(os_text(EEXIST)), std::string::npos) << finished.message();
  ASSERT_FALSE(intruder.empty());
  EXPECT_EQ(read_all(scratch / ("dst/src/" + intruder)), "someone else's");
  EXPECT_EQ(names_in(scratch / "dst/src"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace bm::vfs
