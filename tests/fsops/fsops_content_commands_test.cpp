// The content commands as the dispatcher calls them: checked arguments in,
// JSON with its keys in record order out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "fsops/fsops.h"
#include "fsops/recent.h"
#include "fsops/shortcut.h"
#include "fsops_write_fixture.h"
#include "recording_table.h"
#include "support/fake_app.h"

namespace bm {
namespace {

using bm::test::RecordingTable;

class ContentCommands : public ::testing::Test {
 protected:
  ContentCommands() {
    register_fsops(table_);
    register_shortcut_commands(table_);
    register_recent_commands(table_);
  }
  std::string call(const std::string& name, bm::Json args) {
    auto it = table_.bodies.find(name);
    if (it == table_.bodies.end()) return "no body for " + name;
    CommandContext ctx{app_, "main"};
    Reply r = it->second(ctx, Args(std::move(args)));
    return r.is_error() ? "error: " + r.error : r.json_dump();
  }
  bm::test::TempTree tree_;
  bm::test::FakeApp app_;
  RecordingTable table_;
};

TEST_F(ContentCommands, AnswerTheirRecords) {
  std::string file = tree_.write("a.txt", "hi");
  std::string saved = tree_.path("saved.txt");
  // The desktop shortcut goes to "Desktop" of HOME: the tree's, for this test.
  tree_.mkdir("Desktop");
  const char* old_home = std::getenv("HOME");
  std::string home_before = old_home != nullptr ? old_home : "";
  ::setenv("HOME", tree_.root().c_str(), 1);
  struct Case {
    const char* command;
    bm::Json args;
    std::string answer;
  } cases[] = {
      {"list_drives", bm::Json::object(), "[]"},
      {"read_text_preview", {{"path", file}, {"maxBytes", 10}},
       R"({"text":"hi","truncated":false,"binary":false})"},
      {"read_text_enc", {{"path", file}, {"maxBytes", 1}, {"encoding", "utf-8"}},
       R"({"text":"h","truncated":true,"binary":false,"lossy":false,"bom":"","eol":""})"},
      {"read_hex", {{"path", file}, {"offset", 1}, {"maxBytes", 10}},
       R"({"text":"00000001  69 )" + std::string(15 * 3 + 1, ' ') + R"( i\n","total":2,"offset":1,"shown":1})"},
      {"write_text_file", {{"path", saved}, {"text", "x"}}, "null"},
      {"write_text_enc", {{"path", saved}, {"text", "y"}, {"encoding", "euc-kr"}}, "null"},
      {"read_file_meta", {{"path", tree_.path("missing")}}, R"({"comment":"","tags":[]})"},
      {"write_file_meta", {{"path", tree_.path("missing")}, {"comment", ""}, {"tags", bm::Json::array()}},
       "null"},
      {"scan_nfd", {{"path", tree_.root()}, {"recursive", true}},
       R"({"items":[],"siblings":{},"truncated":false})"},
      {"project_link", {{"name", "p"}}, ""},
      {"create_project_shortcut", {{"name", "p"}, {"desc", "d"}},
       "\"" + tree_.path("Desktop/brindlemoss \u2013 p.desktop") + "\""},
      {"resolve_shortcut", {{"path", file}}, "error: 바로 가기를 해석할 수 없습니다"},
  };
  for (auto& c : cases) {
    std::string answer = call(c.command, c.args);
    if (c.answer.empty()) {
      EXPECT_EQ(answer.rfind(R"({"url":"brindlemoss://project/p","command":")", 0), 0u) << answer;
    } else {
      EXPECT_EQ(answer, c.answer) << c.command;
    }
  }
  if (old_home != nullptr) ::setenv("HOME", home_before.c_str(), 1);
  else ::unsetenv("HOME");
  EXPECT_EQ(tree_.read("saved.txt"), "y");
}

// A note saved by itself never writes through a link out of its folder: the
// file outside keeps its bytes. A save the user asked for follows the link.
TEST_F(ContentCommands, ASaveByItselfNeverFollowsALinkOutOfTheFolder) {
  tree_.mkdir("notes");
  tree_.mkdir("elsewhere");
  const std::string outside = tree_.write("elsewhere/.bashrc", "export A=1\n");
  const std::string note = tree_.path("notes/day.md");
  ASSERT_EQ(::symlink(outside.c_str(), note.c_str()), 0);
  tree_.write("notes/real.md", "old");
  ASSERT_EQ(::symlink("real.md", tree_.path("notes/alias.md").c_str()), 0);
  auto save = [&](const std::string& path, bool own) {
    return call("write_text_enc", {{"path", path}, {"text", "new"}, {"encoding", "utf-8"}, {"ownDocument", own}});
  };
  EXPECT_EQ(save(note, true), "error: 폴더 밖을 가리키는 링크라서 저장하지 않았습니다: " + note);
  EXPECT_EQ(tree_.read("elsewhere/.bashrc"), "export A=1\n");
  EXPECT_EQ(save(tree_.path("notes/alias.md"), true), "null");
  EXPECT_EQ(tree_.read("notes/real.md"), "new");
  EXPECT_EQ(save(note, false), "null");
  EXPECT_EQ(tree_.read("elsewhere/.bashrc"), "new");
}

// A name that is not UTF-8 arrives as escape code points and reaches the
// very same bytes.
TEST_F(ContentCommands, PathsAreDecodedToTheirBytes) {
  std::string raw = tree_.path("caf\xE9.txt");
  std::string sent = encode_path(raw);
  ASSERT_NE(sent, raw);
  EXPECT_EQ(call("write_text_file", {{"path", sent}, {"text", "x"}}), "null");
  EXPECT_EQ(tree_.read("caf\xE9.txt"), "x");
  EXPECT_EQ(call("read_text_preview", {{"path", sent}, {"maxBytes", 10}}),
            R"({"text":"x","truncated":false,"binary":false})");
  std::string scan = call("scan_nfd", {{"path", encode_path(tree_.root())}, {"recursive", false}});
  EXPECT_EQ(scan, R"({"items":[],"siblings":{},"truncated":false})");
}

// The system would read a name only up to a NUL byte: such a path is refused
// with the text of the reader, after the read commands' own prefix.
TEST_F(ContentCommands, PathsHoldingNulAreRefusedByName) {
  tree_.write("a.txt", "kept");
  const std::string nul_path = tree_.path("a.txt") + std::string(1, '\0') + "b";
  const std::string refused = "error: file name contained an unexpected NUL byte";
  const std::string refused_read = "error: 파일 열기 실패: file name contained an unexpected NUL byte";
  struct Case {
    const char* command;
    bm::Json args;
    std::string answer;
  } cases[] = {
      {"read_text_preview", {{"path", nul_path}, {"maxBytes", 10}}, refused_read},
      {"read_text_enc", {{"path", nul_path}, {"maxBytes", 10}, {"encoding", "utf-8"}}, refused_read},
      {"write_text_file", {{"path", nul_path}, {"text", "x"}}, refused},
      {"write_text_enc", {{"path", nul_path}, {"text", "x"}, {"encoding", "euc-kr"}}, refused},
  };
  for (auto& c : cases) EXPECT_EQ(call(c.command, c.args), c.answer) << c.command;
  EXPECT_EQ(tree_.read("a.txt"), "kept");
}

}  // namespace
}  // namespace bm
