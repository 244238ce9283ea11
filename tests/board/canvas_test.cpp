#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/os_error.h"
#include "base/write_atomically.h"
#include "board/board_fixture.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

namespace fs = std::filesystem;

class Canvas : public ::testing::Test {
 protected:
  Canvas() {
    std::string tmpl = fs::temp_directory_path() / "bm-canvas-XXXXXX";
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Canvas() override { fs::remove_all(dir_); }

  Reply save(const std::string& dir, const std::string& json) {
    return m_.call(canvas_save_body, {{"dir", dir}, {"json", json}});
  }
  Reply load(const std::string& dir) { return m_.call(canvas_load_body, {{"dir", dir}}); }
  std::string doc(const std::string& dir) { return dir + "/.brindlemoss.vcanvas"; }
  std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
  }

  BoardModule m_;
  std::string dir_;
};

TEST_F(Canvas, TextComesBackByteForByte) {
  const std::string texts[] = {
      R"({"cards":[{"id":"a","x":1.5,"label":"보드 ✓"}]})",
      "not json at all {",
      "",
      std::string("{\"nul\":\"a\0b\"}", 14),
  };
  for (const auto& text : texts) {
    ASSERT_EQ(save(dir_, text).json_dump(), "null");
    EXPECT_EQ(read_bytes(doc(dir_)), text);
    Reply back = load(dir_);
    ASSERT_FALSE(back.is_error()) << back.error;
    EXPECT_EQ(back.value, bm::Json(text));
  }
  // A shorter text over a longer one leaves exactly the shorter text.
  ASSERT_EQ(save(dir_, std::string(5000, 'x')).json_dump(), "null");
  ASSERT_EQ(save(dir_, "{}").json_dump(), "null");
  EXPECT_EQ(read_bytes(doc(dir_)), "{}");
  EXPECT_EQ(names(dir_), std::vector<std::string>{".brindlemoss.vcanvas"});
}

TEST_F(Canvas, MissingDocumentsAndFolders) {
  EXPECT_EQ(load(dir_).json_dump(), "null");
  EXPECT_EQ(load(dir_ + "/no such folder").json_dump(), "null");
  EXPECT_EQ(save(dir_ + "/no such folder", "{}").error, os_error_text(ENOENT));
  EXPECT_FALSE(fs::exists(dir_ + "/no such folder"));
}

TEST_F(Canvas, UnreadableDocumentsAreErrorsAndStayUntouched) {
  std::ofstream(doc(dir_), std::ios::binary) << "{\"a\":\"\xff\xfe\"}";
  EXPECT_EQ(load(dir_).error, "stream did not contain valid UTF-8");
  EXPECT_EQ(read_bytes(doc(dir_)), "{\"a\":\"\xff\xfe\"}");

  std::string other = dir_ + "/other";
  fs::create_directories(doc(other));
  EXPECT_EQ(load(other).error, os_error_text(EISDIR));
  EXPECT_EQ(save(other, "{}").error, os_error_text(EISDIR));

  // A FIFO in the document's place does not hang the load.
  std::string piped = dir_ + "/piped";
  fs::create_directories(piped);
  ASSERT_EQ(::mkfifo(doc(piped).c_str(), 0600), 0);
  EXPECT_EQ(load(piped).error, os_error_text(EINVAL));
}

// Documents built to exhaust or stall the reader, each in a child with
// capped memory and time: a 200 MB sparse document is refused by its size
// with a clear message, a link to a device is refused, and a FIFO in the
// document's place stalls neither the load nor the save.
TEST_F(Canvas, HostileDocumentsAreRefusedWithinBounds) {
  struct Case {
    std::string name;
    std::function<void(const std::string& doc)> make;
    std::string load_error;
    std::string save_error;  // empty: the save replaces what was there
  } cases[] = {
      {"sparse", [](const std::string& d) { std::ofstream(d).close(); fs::resize_file(d, 200'000'000); },
       "캔버스 문서가 너무 커서 읽지 않았습니다 (64 MiB 초과)", ""},
      {"zero", [](const std::string& d) { fs::create_symlink("/dev/zero", d); }, os_error_text(EINVAL),
       kLinkLeavesFolder + dir_ + "/zero/.brindlemoss.vcanvas"},
      {"fifo", [](const std::string& d) { ::mkfifo(d.c_str(), 0600); }, os_error_text(EINVAL),
       os_error_text(EINVAL)},
  };
  for (const auto& c : cases) {
    const std::string dir = dir_ + "/" + c.name;
    fs::create_directories(dir);
    c.make(doc(dir));
    CappedRun run = run_capped([&] {
      if (load(dir).error != c.load_error) return 1;
      Reply saved = save(dir, "{}");
      if (c.save_error.empty()) return saved.is_error() || read_bytes(doc(dir)) != "{}" ? 2 : 0;
      return saved.error == c.save_error ? 0 : 3;
    }, 128, std::chrono::seconds(20));
    EXPECT_TRUE(run.passed()) << c.name << ": " << run.describe();
    EXPECT_EQ(names(dir), std::vector<std::string>{".brindlemoss.vcanvas"}) << c.name;
  }
}

// The board saves by itself: a document that is a link out of the folder
// (as an unpacked archive may hold) is never written through, and the
// save says why.
TEST_F(Canvas, SaveNeverFollowsALinkOutOfTheFolder) {
  const std::string outside = dir_ + "/home/.bashrc";
  fs::create_directories(dir_ + "/home");
  std::ofstream(outside, std::ios::binary) << "export PATH=/usr/bin\n";
  fs::create_symlink(outside, dir_ + "/home/hop");
  const std::string targets[] = {outside, dir_ + "/home/missing", dir_ + "/home/hop"};
  for (const auto& target : targets) {
    const std::string board = dir_ + "/board";
    fs::remove_all(board);
    fs::create_directories(board);
    fs::create_symlink(target, doc(board));
    Reply saved = save(board, "{\"version\":1}");
    EXPECT_EQ(saved.error, kLinkLeavesFolder + doc(board)) << target;
    EXPECT_EQ(read_bytes(outside), "export PATH=/usr/bin\n") << target;
    EXPECT_FALSE(fs::exists(dir_ + "/home/missing")) << target;
  }
}

// A small file system of our own: full, then read-only. Each failed save
// leaves the old document whole and no temporary file behind.
TEST_F(Canvas, FailedSaveLeavesTheOldDocumentWhole) {
  std::string small = dir_ + "/small";
  fs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << os_error_text(errno);
  }
  std::string old_text(20 * 1024, 'o');
  ASSERT_EQ(save(small, old_text).json_dump(), "null");
  Reply full = save(small, std::string(200 * 1024, 'n'));
  std::string after_full = read_bytes(doc(small));
  auto names_after_full = names(small);

  bool remounted = ::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  Reply read_only = save(small, "{}");
  std::string after_read_only = read_bytes(doc(small));
  Reply reload = load(small);
  ::umount2(small.c_str(), MNT_DETACH);

  EXPECT_EQ(full.error, os_error_text(ENOSPC));
  EXPECT_EQ(after_full, old_text);
  EXPECT_EQ(names_after_full, std::vector<std::string>{".brindlemoss.vcanvas"});
  ASSERT_TRUE(remounted) << os_error_text(errno);
  EXPECT_EQ(read_only.error, os_error_text(EROFS));
  EXPECT_EQ(after_read_only, old_text);
  EXPECT_EQ(reload.value, bm::Json(old_text));
}

}  // namespace
}  // namespace bm::test
