// The listing and information commands as the dispatcher calls them: checked
// arguments in, JSON text or an error text out.
#include <gtest/gtest.h>

#include <map>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "fsops/fsops.h"
#include "fsops_read_fixture.h"
#include "recording_table.h"
#include "support/fake_app.h"

namespace bm {
namespace {

using bm::test::RecordingTable;

// Runs the registered command bodies against a real temporary tree and compares the exact JSON or
// error text they answer. The constructor lets register_fsops fill the recording table; call()
// then looks a body up by name and hands it a context and a single "path" argument. An
// unregistered name becomes an error reply, so a lost registration shows up as a failed
// expectation instead of a crash.
class FsopsReadCommands : public ::testing::Test {
 protected:
  FsopsReadCommands() { register_fsops(table_); }

  Reply call(const std::string& name, const std::string& path) {
    auto it = table_.bodies.find(name);
    if (it == table_.bodies.end()) return Reply::fail("no body for " + name);
    CommandContext ctx{app_, "main"};
    return it->second(ctx, Args(bm::Json{{"path", path}}));
  }

  bm::test::TempTree tree_;
  bm::test::FakeApp app_;
  RecordingTable table_;
};

TEST_F(FsopsReadCommands, AnswerJsonOfEachCommand) {
  tree_.mkdir("sub");
  // Mode 0444 is what makes the expected "readonly" true.
  tree_.write("sub/a.txt", "abc", 0444);
  // 1000 seconds and 2,000,000 nanoseconds give 1000002 milliseconds, the "modified" value
  // expected below; the fraction shows that it is not cut to whole seconds.
  tree_.set_mtime("sub/a.txt", 1000, 2'000'000);
  std::string a = tree_.path("sub/a.txt");
  struct Case {
    const char* command;
    std::string path;
    std::string json;
  } cases[] = {
      {"list_dir", tree_.path("sub"),
       R"([{"name":"a.txt","path":")" + a +
           R"(","isDir":false,"size":3,"modified":1000002,"ext":"txt","hidden":false,"readonly":true}])"},
      {"list_dir_recursive", tree_.root(),
       R"([{"name":"sub/a.txt","path":")" + a +
           R"(","isDir":false,"size":3,"modified":1000002,"ext":"txt","hidden":false,"readonly":true}])"},
      {"hash_file", a, R"("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")"},
      {"dir_size", tree_.root(), "3"},
      {"dir_size", tree_.path("missing"), "0"},
      {"dir_breakdown", tree_.path("missing"),
       R"({"totalSize":0,"totalFiles":0,"totalDirs":0,"categories":[],"topExts":[],"largest":[],"activity":[]})"},
  };
  for (auto& c : cases) {
    Reply r = call(c.command, c.path);
    ASSERT_FALSE(r.is_error()) << c.command << ": " << r.error;
    // The text is compared as dumped, so key order counts too. The hash is the SHA-256 of "abc",
    // the content of a.txt.
    EXPECT_EQ(r.json_dump(), c.json) << c.command;
  }
  Reply info = call("file_info", a);
  ASSERT_FALSE(info.is_error());
  // Parsed instead of compared as a whole: just the name and the time are pinned here.
  bm::Json j = bm::Json::parse(info.json_dump());
  EXPECT_EQ(j["name"], "a.txt");
  EXPECT_EQ(j["modified"], 1000002);
}

TEST_F(FsopsReadCommands, FailuresAnswerTheirMessages) {
  std::string missing = tree_.path("missing");
  struct Case {
    const char* command;
    std::string error;
  } cases[] = {
      {"list_dir", "폴더를 열 수 없습니다: " + os_error_text(ENOENT)},
      {"list_dir_recursive", "폴더를 열 수 없습니다: " + os_error_text(ENOENT)},
      {"file_info", "정보를 읽을 수 없습니다: " + os_error_text(ENOENT)},
      {"hash_file", "파일 열기 실패: " + os_error_text(ENOENT)},
  };
  // dir_size and dir_breakdown are not in this table because a missing folder is no error for
  // them; they answer zeros, as the test above expects.
  for (auto& c : cases) {
    Reply r = call(c.command, missing);
    EXPECT_TRUE(r.is_error()) << c.command;
    EXPECT_EQ(r.error, c.error) << c.command;
  }
}

TEST_F(FsopsReadCommands, ListingOfInvalidUtf8NamesIsValidJsonAndReversible) {
  // The bytes FE and FF never occur in UTF-8, so this name cannot go into JSON as it is.
  tree_.write("bad\xFE\xFF.txt", "");
  Reply r = call("list_dir", tree_.root());
  bm::Json list = bm::Json::parse(r.json_dump());  // throws on invalid UTF-8
  ASSERT_EQ(list.size(), 1u);
  // FE is shown as U+10FFFE and FF as U+10FFFF, each a valid four-byte character.
  EXPECT_EQ(list[0]["name"], "bad\xF4\x8F\xBF\xBE\xF4\x8F\xBF\xBF.txt");
  // The path in the listing must lead back to the raw bytes, or a client could not open the file
  // it was shown.
  EXPECT_EQ(decode_path(list[0]["path"].get<std::string>()), tree_.path("bad\xFE\xFF.txt"));
}

}  // namespace
}  // namespace bm
