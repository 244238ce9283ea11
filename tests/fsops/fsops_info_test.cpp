// File information and content digests of real files.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/os_error.h"
#include "fsops/fsops_info.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Checks path_last_name, file_info with its JSON form, and hash_file against real files in
// temporary trees. Metadata describes the entry at the path itself, so links are not followed,
// while digests read the content and refuse sources that could block or never end. Failures are
// compared as whole messages, a Korean prefix followed by the system's text for the error number.
// In the name table, trailing slashes and dots are dropped, but a path ending in two dots is kept
// whole.
TEST(FsopsFileInfo, NameIsTheLastRealComponent) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/", "/"},          {"/tmp/x/", "x"},     {"/tmp/x", "x"},   {"/tmp//x//", "x"},
      {"/tmp/x/.", "x"},   {"/tmp/x/./", "x"},   {"a/..", "a/.."},  {".", "."},
      {"", ""},            {"rel/y.txt", "y.txt"}, {"./z", "z"},
      {"/tmp/bad\xFF", "bad\xF4\x8F\xBF\xBF"},
  };
  for (auto c : cases) EXPECT_EQ(path_last_name(c.path), c.name) << c.path;
}

TEST(FsopsFileInfo, DescribesTheEntryItself) {
  TempTree t;
  t.write("ro.txt", "hello", 0444);
  // 42'000'000 nanoseconds are 42 ms, which gives the 1600000000042 expected below for both the
  // modified and the accessed time.
  t.set_mtime("ro.txt", 1600000000, 42'000'000);
  t.write("old", "");
  t.set_mtime("old", -3600);
  t.mkdir("sub");
  t.link(t.path("nowhere"), "dangling");
  t.link(t.path("sub"), "dirlink");

  auto root = file_info("/");
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(root.value().name, "/");
  EXPECT_TRUE(root.value().is_dir);

  auto ro = file_info(t.path("ro.txt"));
  ASSERT_TRUE(ro.ok()) << ro.message();
  EXPECT_EQ(ro.value().path, t.path("ro.txt"));
  EXPECT_EQ(ro.value().size, 5u);
  EXPECT_TRUE(ro.value().readonly);
  EXPECT_EQ(ro.value().modified, 1600000000042);
  EXPECT_EQ(ro.value().accessed, 1600000000042);
  // The creation time comes from the file system and cannot be set here, so only its lower bound
  // is checked.
  EXPECT_GE(ro.value().created, 0);

  auto old = file_info(t.path("old"));
  // An hour before 1970 is clamped to 0, not reported as a negative time.
  EXPECT_EQ(old.value().modified, 0);
  EXPECT_EQ(old.value().accessed, 0);

  auto sub = file_info(t.path("sub") + "/");
  EXPECT_EQ(sub.value().name, "sub");
  EXPECT_TRUE(sub.value().is_dir);
  EXPECT_EQ(sub.value().size, 0u);

  // Success on the dangling link shows that the target is not consulted, and dirlink is no folder
  // although it points to one.
  for (const char* link : {"dangling", "dirlink"}) {
    auto r = file_info(t.path(link));
    ASSERT_TRUE(r.ok()) << link << ": " << r.message();
    EXPECT_FALSE(r.value().is_dir) << link;
    EXPECT_EQ(r.value().link, nullptr);
  }
}

TEST(FsopsFileInfo, ADotNameIsHidden) {
  TempTree t;
  t.write(".profile", "");
  t.write("plain", "");
  EXPECT_TRUE(file_info(t.path(".profile")).value().hidden);
  EXPECT_FALSE(file_info(t.path("plain")).value().hidden);
}

TEST(FsopsFileInfo, JsonKeysInRecordOrder) {
  // The last two fields are unset, and the expected text has no keys for them.
  FileInfo info{"/a/b", "b", false, 3, 4, 5, 6, true, false, nullptr, ""};
  EXPECT_EQ(file_info_to_json(info).dump(),
            R"({"path":"/a/b","name":"b","isDir":false,"size":3,"created":4,"modified":5,)"
            R"("accessed":6,"readonly":true,"hidden":false})");
}

TEST(FsopsFileInfo, UnreadablePathsFailWithTheSystemText) {
  TempTree t;
  struct Case {
    std::string path;
    int err;
  } cases[] = {
      {t.path("missing"), ENOENT},
      {t.root() + std::string("/a\0b", 4), EINVAL},
  };
  for (auto& c : cases) {
    EXPECT_EQ(file_info(c.path).message(), "정보를 읽을 수 없습니다: " + os_error_text(c.err));
  }
}

// Gets an independent digest from the system's sha256sum, whose output starts with 64 hex digits.
// The zeroed 65th byte ends the string. If the command cannot start or prints less, the result is
// empty and the comparison fails.
std::string sha256sum_of(const std::string& path) {
  std::string out;
  FILE* p = ::popen(("sha256sum '" + path + "'").c_str(), "r");
  if (!p) return out;
  char buf[65] = {};
  if (std::fread(buf, 1, 64, p) == 64) out = buf;
  ::pclose(p);
  return out;
}

TEST(FsopsHashFile, DigestsOfKnownContent) {
  TempTree t;
  struct Case {
    const char* name;
    std::string content;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"million-a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (auto& c : cases) {
    auto r = hash_file(t.write(c.name, c.content));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value(), c.digest) << c.name;
  }
  // Larger than one read buffer: several reads feed one digest.
  std::string big(3 * (1 << 20) + 17, '\0');
  // The pattern repeats every 251 bytes, which does not line up with buffers sized in powers of
  // two, so a block that is skipped, repeated or out of order changes the digest. The 17 extra
  // bytes leave the last read partly filled.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  std::string path = t.write("big", big);
  EXPECT_EQ(hash_file(path).value(), sha256sum_of(path));
}

TEST(FsopsHashFile, FailuresCarryTheSystemText) {
  TempTree t;
  t.mkdir("folder");
  EXPECT_EQ(hash_file(t.path("missing")).message(), "파일 열기 실패: " + os_error_text(ENOENT));
  EXPECT_EQ(hash_file(t.path("folder")).message(), os_error_text(EISDIR));  // opens, cannot be read
  EXPECT_EQ(hash_file(t.root() + std::string("/\0", 2)).message(),
            "파일 열기 실패: " + os_error_text(EINVAL));
  // Endless or blocking sources are refused instead of read forever.
  ASSERT_EQ(::mkfifo(t.path("pipe").c_str(), 0644), 0);
  // Opening a pipe for plain reading waits for a writer, and /dev/zero never reaches an end, so a
  // regression here shows up as a hang rather than a wrong message.
  for (std::string endless : {t.path("pipe"), std::string("/dev/zero")}) {
    EXPECT_EQ(hash_file(endless).message(), "파일 열기 실패: " + os_error_text(ENOTSUP)) << endless;
  }
  // Mode 0600 shuts out other users, but root ignores it, so the check has to run as an ordinary
  // user.
  t.write("secret", "x", 0600);
  EXPECT_TRUE(bm::test::run_as_nobody(
      [&] { return hash_file(t.path("secret")).message() == "파일 열기 실패: " + os_error_text(EACCES); }));
}

}  // namespace
}  // namespace bm::fsops
