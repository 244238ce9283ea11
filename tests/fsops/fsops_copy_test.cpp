// Copy and move jobs over real temporary trees.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/path_codec.h"
#include "fsops/fsops_meta.h"
#include "fsops/fsops_write.h"
#include "fsops/fsops_write_util.h"
#include "fsops_write_fixture.h"
#include "support/child_process.h"

namespace bm::fsops {
namespace {

using test::TempTree;

// Runs copy_items and move_items on temporary trees and checks the returned record, the hook
// events and what is left on disk. Most tests go through copy_with or move_with, which take the
// policy as text and run without hooks; tests of progress or cancelling build their own hooks.
// Failures are compared with the exact Korean message and system error text, so rewording a
// message breaks tests here. Tests about permissions run the job as an ordinary user, and the kill
// test runs it in a forked child.
constexpr const char* kCancelled = "작업이 취소되었습니다";

// Collects progress events as (operation, current name, done, total). The hook captures this
// object's address, so a Recorder must outlive the job that it is passed to.
struct Recorder {
  std::mutex mutex;
  std::vector<std::tuple<std::string, std::string, uint64_t, uint64_t>> events;
  JobHookFns hooks() {
    JobHookFns h;
    h.on_progress = [this](std::string_view op, const std::string& current, uint64_t done, uint64_t total) {
      // A job may copy on several threads, so the hook takes the lock before it appends. Tests
      // read the events without it, after the job has returned.
      std::lock_guard lock(mutex);
      events.emplace_back(std::string(op), current, done, total);
    };
    return h;
  }
};

// The default policy is "overwrite", so a test that names no policy replaces files that clash.
Result<FileOpResult> copy_with(const std::vector<std::string>& sources, const std::string& dest,
                          const std::string& policy = "overwrite", CopyOptions options = {}) {
  return copy_items(sources, dest, parse_policy(policy), no_job_hooks(), options);
}

Result<FileOpResult> move_with(const std::vector<std::string>& sources, const std::string& dest,
                          const std::string& policy = "overwrite", CopyOptions options = {}) {
  return move_items(sources, dest, parse_policy(policy), no_job_hooks(), options);
}

// A byte b that isn't part of valid UTF-8 becomes the code point U+10FF00 + b, which decode_path
// turns back into the byte. For example E2 becomes U+10FFE2, written F4 8F BF A2, and 82 becomes
// U+10FF82, written F4 8F BE 82. A cut or overlong sequence is carried byte by byte; valid text
// passes unchanged.
TEST(PathText, CarriesEachInvalidByteReversibly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain/ascii", "plain/ascii"},
      {"\xF0\x9F\x98\x80 \xED\x95\x9C", "\xF0\x9F\x98\x80 \xED\x95\x9C"},
      {"cut \xE2\x82", "cut \xF4\x8F\xBF\xA2\xF4\x8F\xBE\x82"},  // truncated sequence
      {"\xC0\xAF", "\xF4\x8F\xBF\x80\xF4\x8F\xBE\xAF"},          // overlong form
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(path_text(in), out) << in;
    EXPECT_EQ(decode_path(path_text(in)), in);
  }
}

// A trailing slash or "/." is ignored, but a path that is empty, is the root or ends in ".." has
// no name that could be used in a destination folder.
TEST(FinalName, OnlyNormalNamesCount) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/a/b", "b"}, {"/a/b/", "b"}, {"/a/b/.", "b"}, {"b", "b"},
      {"", std::nullopt}, {"/", std::nullopt}, {".", std::nullopt}, {"/a/..", std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(final_name(in), out) << in;
}

// "newer" compares modification times strictly, so equal times skip. A policy text that isn't
// known acts as "overwrite".
TEST(CopyItems, ConflictPoliciesDecideEachClash) {
  struct Case {
    const char* policy;
    time_t src_mtime;
    std::string kept_content;
    std::vector<std::string> dest_names;
    uint64_t processed, skipped;
  };
  const time_t dst_mtime = 1'600'000'000;
  const std::vector<Case> cases = {
      {"skip", dst_mtime + 10, "old", {"a.txt"}, 0, 1},
      {"rename", dst_mtime + 10, "old", {"a (2).txt", "a.txt"}, 1, 0},
      {"newer", dst_mtime + 10, "new", {"a.txt"}, 1, 0},
      {"newer", dst_mtime, "old", {"a.txt"}, 0, 1},  // equal times are not newer
      {"newer", dst_mtime - 10, "old", {"a.txt"}, 0, 1},
      {"overwrite", dst_mtime - 10, "new", {"a.txt"}, 1, 0},
      {"anything else", dst_mtime - 10, "new", {"a.txt"}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.policy) + " " + std::to_string(c.src_mtime - dst_mtime));
    TempTree t;
    t.write("src/a.txt", "new");
    t.set_mtime("src/a.txt", c.src_mtime);
    t.write("dst/a.txt", "old");
    t.set_mtime("dst/a.txt", dst_mtime);
    auto r = copy_with({t.path("src/a.txt")}, t.path("dst"), c.policy);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(t.read("dst/a.txt"), c.kept_content);
    EXPECT_EQ(t.names("dst"), c.dest_names);
    EXPECT_EQ(r.value().processed, c.processed);
    EXPECT_EQ(r.value().skipped, c.skipped);
    // A source that met a clash still gets its undo entry, marked not undoable whatever the policy
    // did. For a copy the entry keeps the clashing path: under "rename" it says a.txt although the
    // new file is "a (2).txt".
    ASSERT_EQ(r.value().undo.size(), 1u);
    EXPECT_EQ(r.value().undo[0].dst, t.path("dst/a.txt"));
    EXPECT_FALSE(r.value().undo[0].undoable);
  }
}

// The number goes before the last extension and starts at 2. The leading dot of .bashrc doesn't
// start an extension, so the number goes at the end there, while "ends." counts as having an empty
// extension and keeps its dot last.
TEST(CopyItems, RenamePolicyNumbersNamesBesideTheOriginal) {
  struct Case {
    std::string name;
    std::vector<std::string> after_two_copies;
  };
  const std::vector<Case> cases = {
      {"x.txt", {"x (2).txt", "x (3).txt", "x.txt"}},
      {".bashrc", {".bashrc", ".bashrc (2)", ".bashrc (3)"}},
      {"archive.tar.gz", {"archive.tar (2).gz", "archive.tar (3).gz", "archive.tar.gz"}},
      {"ends.", {"ends (2).", "ends (3).", "ends."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree t;
    t.write("d/" + c.name, "data");
    // The file is copied into its own folder, so the source itself is the clash; the second round
    // finds (2) taken and moves on to (3).
    for (int i = 0; i < 2; ++i) {
      auto r = copy_with({t.path("d/" + c.name)}, t.path("d"), "rename");
      ASSERT_TRUE(r.ok()) << r.message();
    }
    EXPECT_EQ(t.names("d"), c.after_two_copies);
  }
}

TEST(CopyItems, CopiesTreesWithModesTimesAndListsUndo) {
  TempTree t;
  t.write("src/tree/r.txt", "read only", 0444);
  t.write("src/tree/w.txt", "normal", 0644);
  // Mode 0244 denies reading to the owner, so this copy succeeds for a user whom mode bits don't
  // stop, such as root. SourceModesDecideWhatAnOrdinaryUserCanCopy covers the refusal.
  t.write("src/tree/sub/wo.txt", "write only", 0244);
  t.write("src/tree/sub/x.sh", "#!/bin/sh", 0755);
  t.set_mtime("src/tree/r.txt", 1'500'000'000, 123456789);
  t.write("src/one.txt", "one");
  t.mkdir("dst");
  Recorder rec;
  auto r = copy_items({t.path("src/tree"), t.path("src/one.txt")}, t.path("dst"), ConflictPolicy::Skip,
                      rec.hooks());
  ASSERT_TRUE(r.ok()) << r.message();
  // The count is of files: four in the tree and one.txt. The folders tree and sub add nothing to
  // it.
  EXPECT_EQ(r.value().processed, 5u);
  EXPECT_EQ(r.value().skipped, 0u);
  for (auto [rel, mode] : std::vector<std::pair<std::string, mode_t>>{
           {"dst/tree/r.txt", 0444}, {"dst/tree/w.txt", 0644}, {"dst/tree/sub/wo.txt", 0244},
           {"dst/tree/sub/x.sh", 0755}}) {
    EXPECT_EQ(t.mode(rel), mode) << rel;
  }
  EXPECT_EQ(t.read("dst/tree/sub/wo.txt"), "write only");
  struct stat st {};
  ::stat(t.path("dst/tree/r.txt").c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  // Undo works on the sources as given, so the whole tree is one entry and one.txt the other.
  ASSERT_EQ(r.value().undo.size(), 2u);
  EXPECT_EQ(r.value().undo[0].src, t.path("src/tree"));
  EXPECT_EQ(r.value().undo[0].dst, t.path("dst/tree"));
  EXPECT_TRUE(r.value().undo[0].undoable);
  EXPECT_EQ(r.value().undo[1].dst, t.path("dst/one.txt"));
  // There is one event per file, and the last one has done equal to total. It carries the bare
  // file name, not a path.
  ASSERT_EQ(rec.events.size(), 5u);
  EXPECT_EQ(std::get<0>(rec.events.back()), "copy");
  EXPECT_EQ(std::get<2>(rec.events.back()), 5u);
  EXPECT_EQ(std::get<3>(rec.events.back()), 5u);
  EXPECT_EQ(std::get<1>(rec.events.back()), "one.txt");
  // Nothing but the copies is left in the destination.
  EXPECT_EQ(t.names("dst"), (std::vector<std::string>{"one.txt", "tree"}));
  EXPECT_EQ(t.names("dst/tree"), (std::vector<std::string>{"r.txt", "sub", "w.txt"}));
}

// Sizes run from 0 bytes for i = 0 to 299 * 37 = 11063, spread over seven folders, so four threads
// share folders and an empty file is among the work.
TEST(CopyItems, ManyFilesOnSeveralThreadsArriveWhole) {
  TempTree t;
  for (int i = 0; i < 300; ++i) {
    t.write("src/d" + std::to_string(i % 7) + "/f" + std::to_string(i), std::string(i * 37, 'a' + i % 26));
  }
  t.mkdir("dst");
  CopyOptions options;
  options.threads = 4;
  auto r = copy_with({t.path("src")}, t.path("dst"), "skip", options);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value().processed, 300u);
  for (int i = 0; i < 300; ++i) {
    std::string rel = "d" + std::to_string(i % 7) + "/f" + std::to_string(i);
    ASSERT_EQ(t.read("dst/src/" + rel), t.read("src/" + rel)) << rel;
  }
}

TEST(CopyItems, KeepsHolesOfSparseFiles) {
  TempTree t;
  std::string src = t.write("src/sparse", "");
  int fd = ::open(src.c_str(), O_WRONLY);
  ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
  // Writing at 64 MiB leaves a hole between the two four-byte pieces, which reads back as zeroes
  // but takes no space.
  ASSERT_EQ(::pwrite(fd, "tail", 4, 64 << 20), 4);
  ::close(fd);
  t.mkdir("dst");
  auto r = copy_with({src}, t.path("dst"));
  ASSERT_TRUE(r.ok()) << r.message();
  struct stat st {};
  ::stat(t.path("dst/sparse").c_str(), &st);
  EXPECT_EQ(st.st_size, (64 << 20) + 4);
  // st_blocks counts units of 512 bytes. Under 1 MiB on disk for a length of 64 MiB + 4 means that
  // the hole was kept and not filled with zeroes.
  EXPECT_LT(st.st_blocks * 512, 1 << 20);
  EXPECT_EQ(t.read("dst/sparse"), t.read("src/sparse"));
}

// Destination checks come before any byte is written, and copy and move share them. A folder
// copied into itself would keep finding its own copy to descend into, so the test compares
// resolved paths rather than the text given.
TEST(CopyItems, RefusesBadDestinationsAndSourcesBeforeCopying) {
  TempTree t;
  t.write("a/b/f.txt", "f");
  t.mkdir("a/b/c");
  t.mkdir("a/bc");
  t.write("file", "x");
  t.link(t.path("a/b"), "alias");
  const std::string into = "'" + t.path("a/b") + "' 폴더를 자기 자신 안으로 복사/이동할 수 없습니다";
  struct Case {
    std::string what;
    std::vector<std::string> sources;
    std::string dest;
    std::string error;
  };
  // The system would read the last path only up to its NUL, which here names the real folder a/b.
  // The job has to refuse it, or it would copy something other than what was asked for.
  const std::vector<Case> cases = {
      {"missing destination", {t.path("a/b")}, t.path("nowhere"), "대상 폴더가 존재하지 않습니다"},
      {"destination is a file", {t.path("a/b")}, t.path("file"), "대상 폴더가 존재하지 않습니다"},
      {"destination inside the source", {t.path("a/b")}, t.path("a/b/c"), into},
      {"destination is the source", {t.path("a/b")}, t.path("a/b"), into},
      // Resolved paths: neither a link nor ".." hides the source.
      {"through a link", {t.path("a/b")}, t.path("alias/c"), into},
      {"through ..", {t.path("a/b")}, t.path("a/bc/../b/c"), into},
      {"source without a name", {""}, t.path("a/bc"), "잘못된 경로"},
      {"NUL in a source", {t.path("a/b") + std::string(1, '\0') + "x"}, t.path("a/bc"),
       "복사 실패 " + t.path("a/b") + std::string(1, '\0') + "x: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = copy_with(c.sources, c.dest);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), c.error);
    auto m = move_with(c.sources, c.dest);
    ASSERT_FALSE(m.ok());
    // For a source without a name, a move has to fail as well, but its text isn't compared with
    // that of the copy.
    if (c.what != "source without a name") {
      EXPECT_EQ(m.message(), c.error);
    }
  }
  // Every case was tried as a copy and as a move, so empty folders here show that a refused job
  // leaves nothing behind.
  EXPECT_TRUE(t.names("a/b/c").empty());
  EXPECT_TRUE(t.names("a/bc").empty());
  // A sibling whose name only starts the same is fine.
  auto ok = copy_with({t.path("a/b")}, t.path("a/bc"));
  ASSERT_TRUE(ok.ok()) << ok.message();
  EXPECT_EQ(t.read("a/bc/b/f.txt"), "f");
}

// No sources is a success with nothing done, yet a missing destination is still an error, so the
// destination check can't be skipped for an empty list.
TEST(CopyItems, EmptySourcesStillCheckTheDestination) {
  TempTree t;
  t.mkdir("dst");
  auto r = copy_with({}, t.path("dst"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().processed, 0u);
  EXPECT_TRUE(r.value().undo.empty());
  EXPECT_EQ(copy_with({}, t.path("none")).message(), "대상 폴더가 존재하지 않습니다");
}

TEST(CopyItems, AFileCopiedOntoItselfStaysIntact) {
  TempTree t;
  t.write("d/x.txt", "precious");
  t.write("d/sub/y.txt", "also precious");
  t.mkdir("other");
  // The second name leads to the same inode, so comparing paths would not notice that source and
  // target are one file.
  ASSERT_EQ(::link(t.path("d/x.txt").c_str(), t.path("other/x.txt").c_str()), 0);
  // These policies may write to the target. Replacing a file with itself could lose its content,
  // so the copy is skipped instead; the two skips are x.txt and the file inside sub.
  for (const char* policy : {"overwrite", "newer"}) {
    SCOPED_TRACE(policy);
    auto r = copy_with({t.path("d/x.txt"), t.path("d/sub")}, t.path("d"), policy);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value().processed, 0u);
    EXPECT_EQ(r.value().skipped, 2u);
    EXPECT_EQ(t.read("d/x.txt"), "precious");
    EXPECT_EQ(t.read("d/sub/y.txt"), "also precious");
    // A hard link of the source is the same file too.
    auto h = copy_with({t.path("d/x.txt")}, t.path("other"), policy);
    ASSERT_TRUE(h.ok()) << h.message();
    EXPECT_EQ(h.value().skipped, 1u);
    EXPECT_EQ(t.read("d/x.txt"), "precious");
  }
}

TEST(CopyItems, RenamePolicyFailsOnceEveryNumberIsTaken) {
  TempTree t;
  t.write("src/x.txt", "new");
  t.write("dst/x.txt", "old");
  t.write("dst/x (2).txt", "old 2");
  t.write("dst/x (3).txt", "old 3");
  CopyOptions options;
  // With a limit of 3 the names tried are "x (2).txt" and "x (3).txt". Both are taken, so the job
  // ends with "File exists" rather than replacing one of them.
  options.max_numbered_name = 3;
  auto r = copy_with({t.path("src/x.txt")}, t.path("dst"), "rename", options);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "복사 실패 " + t.path("src/x.txt") + ": File exists (os error 17)");
  EXPECT_EQ(t.read("dst/x.txt"), "old");
  EXPECT_EQ(t.names("dst").size(), 3u);
  // A move has the same limit, and its source must survive the failure.
  auto m = move_with({t.path("src/x.txt")}, t.path("dst"), "rename", options);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(t.read("dst/x.txt"), "old");
  EXPECT_EQ(t.read("src/x.txt"), "new");
}

TEST(CopyItems, LinksAreFollowedAndLoopsEndWithAnError) {
  TempTree t;
  t.write("outside/inner.txt", "inner");
  t.write("src/file.txt", "file");
  // One link leads to a file and one to a folder. The copy holds real content in place of both, so
  // it doesn't depend on where they pointed.
  t.link(t.path("src/file.txt"), "src/tree/to_file");
  t.link(t.path("outside"), "src/tree/to_dir");
  t.mkdir("dst");
  auto r = copy_with({t.path("src/tree")}, t.path("dst"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_FALSE(t.is_link("dst/tree/to_file"));
  EXPECT_EQ(t.read("dst/tree/to_file"), "file");
  EXPECT_EQ(t.read("dst/tree/to_dir/inner.txt"), "inner");

  // The link leads back to its own folder, so following it gives loop/back/back and so on. The
  // system stops resolving such a path after a set number of links, and that error ends the copy.
  t.link(t.path("loop"), "loop/back");
  auto loop = copy_with({t.path("loop")}, t.path("dst"));
  ASSERT_FALSE(loop.ok());
  EXPECT_NE(loop.message().find("Too many levels of symbolic links (os error 40)"), std::string::npos)
      << loop.message();

  // A link inside the source that leads to the destination would copy the
  // copy again and again.
  t.link(t.path("dst"), "src2/to_dest");
  auto into = copy_with({t.path("src2")}, t.path("dst"));
  ASSERT_FALSE(into.ok());
  EXPECT_NE(into.message().find("자기 자신 안으로"), std::string::npos) << into.message();

  // A link whose target is missing has no content to copy, so it fails the job and the message
  // names the link.
  t.link(t.path("nowhere"), "broken/dangling");
  auto broken = copy_with({t.path("broken")}, t.path("dst"));
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.message(),
            "복사 실패 " + t.path("broken/dangling") + ": No such file or directory (os error 2)");
}

TEST(CopyItems, ADanglingLinkAtTheTargetIsReplacedNotWrittenThrough) {
  TempTree t;
  t.write("src/x.txt", "copy");
  t.mkdir("elsewhere");
  t.link(t.path("elsewhere/made.txt"), "dst/x.txt");
  // A dangling link counts as no file at the target, so even "skip" copies here and the entry is
  // undoable. Opening the path for writing would instead create made.txt in elsewhere, where the
  // link points.
  auto r = copy_with({t.path("src/x.txt")}, t.path("dst"), "skip");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_FALSE(t.is_link("dst/x.txt"));
  EXPECT_EQ(t.read("dst/x.txt"), "copy");
  EXPECT_TRUE(t.names("elsewhere").empty());
  EXPECT_TRUE(r.value().undo[0].undoable);
}

// The file keeps its raw bytes on disk, while the event carries them as readable text: FF as
// U+10FFFF and FE as U+10FFFE, the same mapping as path_text.
TEST(CopyItems, InvalidUtf8NamesAreCopiedAndReportedReadably) {
  TempTree t;
  std::string name = "bad\xff\xfe name.txt";
  t.write("src/" + name, "bytes");
  t.mkdir("dst");
  Recorder rec;
  auto r = copy_items({t.path("src/" + name)}, t.path("dst"), ConflictPolicy::Overwrite, rec.hooks());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(t.read("dst/" + name), "bytes");
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(std::get<1>(rec.events[0]), "bad\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBE name.txt");
}

// A 6 MiB file copied into dst, onto an old target or not, stopped while
// its bytes are on their way.
struct BigCopy {
  TempTree t;
  bool old_target;
  explicit BigCopy(bool old) : old_target(old) {
    t.write("src/big.bin", std::string(6 << 20, 'n'));
    t.mkdir("dst");
    if (old_target) t.write("dst/big.bin", "old target");
  }
  Result<FileOpResult> run(const JobHooks& hooks) const {
    CopyOptions options;
    // One thread and chunks of 1 MiB split the 6 MiB file into several steps, which leaves moments
    // in the middle of the file where a cancel can be noticed.
    options.threads = 1;
    options.chunk_bytes = 1 << 20;
    return copy_items({t.path("src/big.bin")}, t.path("dst"), ConflictPolicy::Overwrite, hooks, options);
  }
  // The destination holds what it held before, and nothing more.
  void expect_untouched() const {
    // Both cases compare the folder's full list of names, so a leftover temporary file fails the
    // check as well as a damaged target.
    if (old_target) {
      EXPECT_EQ(t.read("dst/big.bin"), "old target");
      EXPECT_EQ(t.names("dst"), (std::vector<std::string>{"big.bin"}));
    } else {
      EXPECT_TRUE(t.names("dst").empty());
    }
  }
};

TEST(CopyItems, CancelInsideALargeFileLeavesNoPartialFile) {
  for (bool old_target : {true, false}) {
    SCOPED_TRACE(old_target ? "replacing a file" : "a new file");
    BigCopy copy(old_target);
    // The hook counts how often the job asks whether it was cancelled: the first four answers are
    // no and the fifth is yes. The counter is atomic because the question may come from a worker
    // thread.
    std::atomic<int> tests{0};
    JobHookFns hooks;
    // The flag is first seen set while the file's bytes are on their way.
    hooks.on_cancelled = [&tests] { return ++tests > 4; };
    auto r = copy.run(hooks);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), kCancelled);
    EXPECT_EQ(r.error().code, "CANCELLED");
    // More than four questions proves that the job got as far as the yes, so the error comes from
    // the hook's answer.
    EXPECT_GT(tests.load(), 4);
    copy.expect_untouched();
  }
}

TEST(CopyItems, AKilledCopyLeavesNoTemporaryFile) {
  for (bool old_target : {true, false}) {
    SCOPED_TRACE(old_target ? "replacing a file" : "a new file");
    BigCopy copy(old_target);
    // Links in the path are resolved before the fork, since the system reports an open file under
    // its resolved path.
    const std::string dst = std::filesystem::canonical(copy.t.path("dst"));
    // The child sends one byte through this pipe once it holds a file open in the destination,
    // which replaces a timed wait before the kill.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. Returning would run the rest of the tests a second time
    // and destroy its copy of the TempTree, which shares the parent's folder on disk.
    if (child == 0) {
      // Once the copy's bytes are on their way, tell the test and wait for its kill.
      JobHookFns hooks;
      hooks.on_cancelled = [&dst, &ready] {
        if (test::holds_open_in(::getpid(), dst)) {
          (void)::write(ready[1], "x", 1);
          // The child stays inside the hook with the file still open until the signal comes, so
          // the copy can't finish first.
          for (;;) ::pause();
        }
        return false;
      };
      (void)copy.run(hooks);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent closed its own write end above. If the child ends without writing, this read
    // returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure that its open files are closed before the folder is looked
    // at. SIGKILL runs no cleanup code, so an unfinished file has to vanish without the help of
    // the process.
    test::wait_exit(child);
    copy.expect_untouched();
  }
}

// Between finding a free name and taking it, another job may take the same one. Fifty jobs started
// together must still end with fifty separate files beside the old one.
TEST(CopyItems, ConcurrentJobsUnderRenameEachTakeTheNextFreeName) {
  constexpr int kJobs = 50;
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "moves" : "copies");
    TempTree t;
    t.write("dst/x.txt", "old");
    std::vector<std::string> sources;
    for (int i = 0; i < kJobs; ++i) {
      // A move uses up its source, so each job gets a folder of its own; copies can share one
      // source, which is just rewritten on each round.
      sources.push_back(move ? t.write("src" + std::to_string(i) + "/x.txt", std::to_string(i))
                             : t.write("src/x.txt", "new"));
    }
    std::vector<std::string> errors(kJobs);
    std::vector<std::thread> jobs;
    for (int i = 0; i < kJobs; ++i) {
      // The index is captured by value because the loop goes on while the thread runs. Each job
      // writes its own slot of errors, so no lock is needed.
      jobs.emplace_back([&, i] {
        CopyOptions options;
        options.threads = 1;
        auto run = move ? &move_items : &copy_items;
        auto r = run({sources[i]}, t.path("dst"), ConflictPolicy::Rename, JobHookFns{}, options);
        if (!r.ok()) errors[i] = r.message();
      });
    }
    for (auto& job : jobs) job.join();
    EXPECT_EQ(errors, std::vector<std::string>(kJobs));
    // The old x.txt and the numbers 2 to 51 make 51 names. A lost race would show up as fewer
    // names or as an error text.
    EXPECT_EQ(t.names("dst").size(), kJobs + 1u);
    EXPECT_EQ(t.read("dst/x.txt"), "old");
  }
}

TEST(CopyItems, CancelBetweenFilesKeepsWhatWasCopied) {
  TempTree t;
  for (const char* n : {"a", "b", "c"}) t.write(std::string("src/") + n, n);
  t.mkdir("dst");
  std::atomic<bool> flag{false};
  JobHookFns hooks;
  hooks.on_cancelled = [&flag] { return flag.load(); };
  // Progress is reported after a file is done, so the flag is raised once "a" is complete. With
  // one thread, "b" is not started before the job looks at the flag again.
  hooks.on_progress = [&flag](std::string_view, const std::string&, uint64_t, uint64_t) { flag = true; };
  CopyOptions options;
  options.threads = 1;
  auto r = copy_items({t.path("src/a"), t.path("src/b"), t.path("src/c")}, t.path("dst"),
                      ConflictPolicy::Overwrite, hooks, options);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), kCancelled);
  EXPECT_EQ(r.error().code, "CANCELLED");
  // Cancelling doesn't roll back: a finished copy stays, although the job returns an error and no
  // list of undo entries.
  EXPECT_EQ(t.names("dst"), (std::vector<std::string>{"a"}));
}

TEST(CopyItems, FolderMergesApplyThePolicyPerFile) {
  TempTree t;
  t.write("src/d/same.txt", "new");
  t.write("src/d/fresh.txt", "fresh");
  t.write("dst/d/same.txt", "old");
  t.write("dst/d/keep.txt", "keep");
  // A folder that exists in the destination is merged, not skipped as a whole. The policy applies
  // to same.txt alone, fresh.txt is added, and keep.txt, which the source lacks, stays.
  auto r = copy_with({t.path("src/d")}, t.path("dst"), "skip");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value().processed, 1u);
  EXPECT_EQ(r.value().skipped, 1u);
  EXPECT_EQ(t.read("dst/d/same.txt"), "old");
  EXPECT_EQ(t.names("dst/d"), (std::vector<std::string>{"fresh.txt", "keep.txt", "same.txt"}));
  // A file never replaces a folder.
  t.mkdir("dst2/same.txt");
  auto clash = copy_with({t.path("src/d/same.txt")}, t.path("dst2"));
  ASSERT_FALSE(clash.ok());
  EXPECT_EQ(clash.message(), "복사 실패 " + t.path("src/d/same.txt") + ": Is a directory (os error 21)");
}

// Two refusals are tried: a source that the user can't read, and a folder of mode 0555 in which no
// entry can be created or replaced.
TEST(CopyItems, PermissionDeniedForAnOrdinaryUserLeavesNothingBehind) {
  TempTree t;
  t.write("src/secret.txt", "secret", 0600);
  t.write("src/open.txt", "open", 0644);
  std::string locked = t.mkdir("locked");
  t.write("locked/open.txt", "old");
  ::chmod(locked.c_str(), 0555);
  std::string writable = t.mkdir("writable");
  ::chmod(writable.c_str(), 0777);
  std::string src = t.path("src/secret.txt");
  std::string open_src = t.path("src/open.txt");
  // Both jobs run as the ordinary user and come back as one yes or no. The folders are inspected
  // afterwards by the test's own user, who can read them in any case.
  EXPECT_TRUE(test::run_as_nobody([&] {
    auto unreadable = copy_with({src}, writable);
    auto no_write = copy_with({open_src}, locked);
    return !unreadable.ok() &&
           unreadable.message() == "복사 실패 " + src + ": Permission denied (os error 13)" &&
           !no_write.ok() && no_write.message().find("Permission denied (os error 13)") != std::string::npos;
  }));
  EXPECT_TRUE(t.names("writable").empty());
  EXPECT_EQ(t.read("locked/open.txt"), "old");
}

TEST(CopyItems, SourceModesDecideWhatAnOrdinaryUserCanCopy) {
  struct Case {
    mode_t mode;
    bool copied;
  };
  // The owner of a 0244 file cannot read it; read-only targets are replaced
  // when the user chose to overwrite, as the folder allows.
  const std::vector<Case> cases = {{0444, true}, {0644, true}, {0244, false}};
  for (const auto& c : cases) {
    // The trace prints the mode in decimal, so 0444 appears as 292 and 0244 as 164.
    SCOPED_TRACE(std::to_string(c.mode));
    TempTree t;
    std::string home = t.mkdir("nobody");
    std::string src = t.write("nobody/src/f.txt", "new", c.mode);
    t.write("nobody/dst/f.txt", "old", 0444);
    // The folders change owner along with the files, because replacing a file needs write access
    // to its folder. A read-only target can therefore give way without being opened for writing.
    for (const char* rel : {"nobody", "nobody/src", "nobody/src/f.txt", "nobody/dst", "nobody/dst/f.txt"}) {
      ASSERT_EQ(::chown(t.path(rel).c_str(), 65534, 65534), 0);
    }
    std::string dst = t.path("nobody/dst");
    EXPECT_TRUE(test::run_as_nobody([&] {
      auto r = copy_with({src}, dst);
      if (c.copied) return r.ok() && r.value().processed == 1;
      return !r.ok() && r.message() == "복사 실패 " + src + ": Permission denied (os error 13)";
    }));
    EXPECT_EQ(t.read("nobody/dst/f.txt"), c.copied ? "new" : "old");
    // A replaced file takes the mode of the source, so 0644 lands where 0444 was. After a refusal
    // the old content and the old mode both remain.
    EXPECT_EQ(t.mode("nobody/dst/f.txt"), c.copied ? c.mode : 0444u);
    EXPECT_EQ(t.names("nobody/dst"), (std::vector<std::string>{"f.txt"}));
  }
}

// A move that can rename treats a folder as one item: the second event names "d" and not
// inner.txt. Progress then counts the sources, here 2 of 2.
TEST(MoveItems, MovesByRenameAndReportsEachSource) {
  TempTree t;
  t.write("src/a.txt", "a");
  t.write("src/d/inner.txt", "inner");
  t.mkdir("dst");
  Recorder rec;
  auto r = move_items({t.path("src/a.txt"), t.path("src/d")}, t.path("dst"), ConflictPolicy::Skip,
                      rec.hooks());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value().processed, 2u);
  EXPECT_TRUE(t.names("src").empty());
  EXPECT_EQ(t.read("dst/d/inner.txt"), "inner");
  ASSERT_EQ(r.value().undo.size(), 2u);
  EXPECT_EQ(r.value().undo[1].dst, t.path("dst/d"));
  EXPECT_TRUE(r.value().undo[1].undoable);
  ASSERT_EQ(rec.events.size(), 2u);
  EXPECT_EQ(rec.events[1], std::make_tuple(std::string("move"), std::string("d"), uint64_t{2}, uint64_t{2}));
}

TEST(MoveItems, TheMoveEventNamesTheSourceItemAlsoUnderAFreeName) {
  TempTree t;
  t.write("src/x.txt", "new");
  t.write("dst/x.txt", "old");
  Recorder rec;
  auto r = move_items({t.path("src/x.txt")}, t.path("dst"), ConflictPolicy::Rename, rec.hooks());
  ASSERT_TRUE(r.ok()) << r.message();
  // The undo entry holds the name that was really taken, as undoing needs it, while the event
  // keeps the name that the user knows from the source.
  EXPECT_EQ(r.value().undo.at(0).dst, t.path("dst/x (2).txt"));
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0], std::make_tuple(std::string("move"), std::string("x.txt"), uint64_t{1}, uint64_t{1}));
}

// The name photos.2020 shows that a folder is numbered like a file: what follows the last dot
// counts as an extension, giving "photos (2).2020".
TEST(MoveItems, ClashesFollowThePolicy) {
  struct Case {
    const char* what;
    const char* policy;
    bool src_is_dir;
    bool dst_is_dir;
    std::string error;
    std::vector<std::string> dest_names;
  };
  const std::vector<Case> cases = {
      {"skip leaves both", "skip", false, false, "", {"photos.2020"}},
      {"overwrite replaces a file", "overwrite", false, false, "", {"photos.2020"}},
      {"a folder onto a file under rename", "rename", true, false, "", {"photos (2).2020", "photos.2020"}},
      {"a folder replaces a file", "overwrite", true, false, "", {"photos.2020"}},
      {"a file never replaces a folder", "overwrite", false, true,
       "대상에 같은 이름의 폴더가 이미 있습니다: photos.2020", {"photos.2020"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    if (c.src_is_dir) {
      t.write("src/photos.2020/p.jpg", "picture");
    } else {
      t.write("src/photos.2020", "new");
    }
    if (c.dst_is_dir) {
      t.write("dst/photos.2020/old.jpg", "old picture");
    } else {
      t.write("dst/photos.2020", "old");
    }
    auto r = move_with({t.path("src/photos.2020")}, t.path("dst"), c.policy);
    // A success is compared as an empty text, so a case with an empty error also fails if the move
    // is refused.
    EXPECT_EQ(r.ok() ? "" : r.message(), c.error);
    EXPECT_EQ(t.names("dst"), c.dest_names);
  }
}

// This differs from a copy, which skips a file that would land on itself: a move onto itself is an
// error under the default "overwrite" too.
TEST(MoveItems, MovingIntoItsOwnFolderIsRefused) {
  TempTree t;
  t.write("d/x.txt", "x");
  auto r = move_with({t.path("d/x.txt")}, t.path("d"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "원본과 대상이 같습니다: x.txt");
  EXPECT_EQ(t.read("d/x.txt"), "x");
}

TEST(MoveItems, AMergeNeverDeletesWhatThePolicyLeftBehind) {
  for (const char* policy : {"skip", "newer"}) {
    SCOPED_TRACE(policy);
    TempTree t;
    t.write("src/d/clash.txt", "source version");
    // This time lies in 2001, long before the destination file was written, so "newer" leaves the
    // clash alone just as "skip" does.
    t.set_mtime("src/d/clash.txt", 1'000'000'000);
    t.write("src/d/sub/moved.txt", "moved");
    t.write("src/d/only.txt", "only");
    t.write("dst/d/clash.txt", "dest version");
    t.write("dst/d/sub/other.txt", "other");
    Recorder rec;
    auto r = move_items({t.path("src/d")}, t.path("dst"), parse_policy(policy), rec.hooks());
    ASSERT_TRUE(r.ok()) << r.message();
    // moved.txt and only.txt both arrive, yet the count is 1 because a move counts sources. The
    // skip is counted per file, for clash.txt.
    EXPECT_EQ(r.value().processed, 1u);
    EXPECT_EQ(r.value().skipped, 1u);
    ASSERT_EQ(r.value().undo.size(), 1u);
    // The destination folder held files of its own before the merge, so moving it back would take
    // those along; the entry can't be undone.
    EXPECT_FALSE(r.value().undo[0].undoable);
    EXPECT_EQ(t.read("dst/d/clash.txt"), "dest version");
    EXPECT_EQ(t.read("dst/d/sub/moved.txt"), "moved");
    EXPECT_EQ(t.read("dst/d/only.txt"), "only");
    // The skipped file is still where it was; emptied folders are gone.
    EXPECT_EQ(t.read("src/d/clash.txt"), "source version");
    EXPECT_EQ(t.names("src/d"), (std::vector<std::string>{"clash.txt"}));
    // Merged files are carried over one at a time, and their events say "copy" even though the job
    // is a move.
    for (auto& e : rec.events) EXPECT_EQ(std::get<0>(e), "copy");
  }
  // With "overwrite" nothing is left behind, so the emptied source folder goes too.
  TempTree t;
  t.write("src/d/a.txt", "new");
  t.write("dst/d/a.txt", "old");
  auto all = move_with({t.path("src/d")}, t.path("dst"), "overwrite");
  ASSERT_TRUE(all.ok()) << all.message();
  EXPECT_EQ(t.read("dst/d/a.txt"), "new");
  EXPECT_TRUE(t.names("src").empty());
}

TEST(MoveItems, AcrossDevicesCopiesThenRemoves) {
  struct stat home {}, shm {};
  TempTree t;
  // A rename can't cross file systems, so the test needs a second one that is writable, and is
  // skipped when /dev/shm is missing, shares the device or is closed to the user.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(t.root().c_str(), &home) != 0 || shm.st_dev == home.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second file system to move to";
  }
  char pattern[] = "/dev/shm/fswrite-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string other = pattern;
  t.write("src/d/a.txt", "a");
  t.write("src/d/sub/b.txt", "b");
  t.write("outside/kept.txt", "kept");
  // The copy follows this link, but the removal afterwards must take away the link alone.
  // Descending into it would delete the files in outside.
  t.link(t.path("outside"), "src/d/link");
  t.write("src/f.txt", "f");
  // Comments and tags live in the items' own attributes and travel with them.
  ASSERT_TRUE(write_file_meta(t.path("src/d"), "folder note", {"a"}).ok());
  ASSERT_TRUE(write_file_meta(t.path("src/d/sub/b.txt"), "file note", {"b", "c"}).ok());
  Recorder rec;
  auto r = move_items({t.path("src/d"), t.path("src/f.txt")}, other, ConflictPolicy::Overwrite, rec.hooks());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(t.names("src").empty());
  EXPECT_EQ(t.read("outside/kept.txt"), "kept");  // what a link led to stays
  std::ifstream in(other + "/d/sub/b.txt");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "b");
  // Copying is followed by a closing event named "move", so a listener learns when a source has
  // fully gone over.
  EXPECT_EQ(std::get<0>(rec.events.back()), "move");
  auto folder_meta = read_file_meta(other + "/d");
  auto file_meta = read_file_meta(other + "/d/sub/b.txt");
  ASSERT_TRUE(folder_meta.ok() && file_meta.ok());
  EXPECT_EQ(folder_meta.value().comment, "folder note");
  EXPECT_EQ(file_meta.value().tags, (std::vector<std::string>{"b", "c"}));
  // This folder lies outside the TempTree, so it has to be removed here by hand.
  std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace bm::fsops
