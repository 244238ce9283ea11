#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/os_error.h"
#include "board/board_fixture.h"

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
