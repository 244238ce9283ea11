// The runner of git and svn: environment, time-out, decoding and the user
// messages of failed runs.
#include "vcs/vcsops_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/temp_env.h"
#include "vcs/vcsops_actions.h"

namespace bm::vcs {
namespace {

using test::TempDir;

// A small script standing in for a tool, so a test sees exactly what it got.
fs::path script(const TempDir& dir, const std::string& name, const std::string& body) {
  fs::path p = dir.path() / name;
  test::write_file(p, "#!/bin/sh\n" + body + "\n");
  ::chmod(p.c_str(), 0755);
  return p;
}

TEST(FriendlyError, PicksTheFirstRowWhoseTextAppears) {
  struct Case { const char* raw; const char* starts; };
  const Case cases[] = {
      {"Authentication failed\nCONFLICT (content)", "서버 로그인이 필요해요."},  // row 2 before row 7
      {"svn: E155004: Working copy is locked", "다른 프로그램이 지금 이 폴더를 쓰고 있어요."},
      {"hint: set user.name first", "저장 지점에 남길 이름·메일이"},
      {"! [rejected] main -> main (fetch first)", "서버에 다른 사람이 올린 새 저장 지점이 있어요."},
      {"fatal: could not resolve host: example.invalid", "서버에 연결할 수 없어요."},
      {"nothing to commit, working tree clean", "저장할 변경이 없어요."},
      {"something else", "작업을 끝내지 못했어요."},
  };
  for (const auto& c : cases) {
    std::string message = friendly_vcs_error(c.raw);
    EXPECT_EQ(message.rfind(c.starts, 0), 0u) << c.raw << " -> " << message;
    EXPECT_NE(message.find("\n\n" + std::string(c.raw)), std::string::npos);
  }
}

TEST(FriendlyError, NeverShowsAPasswordFromAUrl) {
  std::string message =
      friendly_vcs_error("fatal: unable to access 'https://alice:s3cr3t@example.com/r.git/': timed out");
  EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
  EXPECT_EQ(message.find("alice"), std::string::npos) << message;
  EXPECT_NE(message.find("https://***@example.com/r.git/"), std::string::npos) << message;
  EXPECT_EQ(mask_credentials("see https://example.com/a@b and ssh://host/x"),
            "see https://example.com/a@b and ssh://host/x");
}

TEST(DecodeOutput, Utf8MarksAndEucKr) {
  EXPECT_EQ(decode_tool_output("\xEF\xBB\xBFok"), "\xEF\xBB\xBFok");  // valid UTF-8 keeps its mark
  EXPECT_EQ(decode_tool_output(std::string("\xFF\xFE\x5C\xD5\x00\xAE", 6)), "한글");
  EXPECT_EQ(decode_tool_output(std::string("\xFE\xFF\xD5\x5C\xAE\x00", 6)), "한글");
  EXPECT_EQ(decode_tool_output("\xC7\xD1\xB1\xDB"), "한글");  // EUC-KR
  EXPECT_EQ(decode_tool_output("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(RunTool, FailedRunShowsErrorThenOutputUnderTheSentence) {
  TempDir dir;
  auto quiet = script(dir, "quiet", "exit 1");
  auto noisy = script(dir, "noisy", "echo X >&2; echo Y; exit 3");
  auto quiet_run = run_tool(quiet.string(), {}, dir.path(), 10);
  ASSERT_TRUE(quiet_run.ok());
  EXPECT_EQ(check_tool_output(quiet_run.value()).message(), "작업을 끝내지 못했어요.\n\n");
  auto noisy_run = run_tool(noisy.string(), {}, dir.path(), 10);
  ASSERT_TRUE(noisy_run.ok());
  EXPECT_EQ(check_tool_output(noisy_run.value()).message(), "작업을 끝내지 못했어요.\n\nX\n\nY");
}

TEST(RunTool, FixedEnvironmentAndNothingOnStandardInput) {
  TempDir dir;
  auto env = script(dir, "env", "echo \"$GIT_TERMINAL_PROMPT|$LC_ALL|$LANG|$GIT_LITERAL_PATHSPECS\"; cat");
  auto run = run_tool(env.string(), {}, dir.path(), 10);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run.value().out, "0|C.UTF-8|C.UTF-8|1\n");
  // stdin, stdout, stderr and the descriptor ls opens itself: nothing leaked in.
  auto fds = run_tool("ls", {"/proc/self/fd"}, dir.path(), 10);
  ASSERT_TRUE(fds.ok());
  EXPECT_EQ(split_lines(fds.value().out).size(), 4u) << fds.value().out;
}

TEST(RunTool, StartFailureNamesTheProgram) {
  TempDir dir;
  auto run = run_tool("no-such-tool-here", {}, dir.path(), 10);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.message(), "실행하지 못했어요: no-such-tool-here\n\n" + std::string(std::strerror(ENOENT)) + " (os error 2)");
  auto bad_folder = run_tool("true", {}, dir.path() / "missing", 10);
  ASSERT_FALSE(bad_folder.ok());
  EXPECT_EQ(bad_folder.message().rfind("실행하지 못했어요: true\n\n", 0), 0u);
}

TEST(RunTool, TimeOutKillsAndAnswersTheMessage) {
  TempDir dir;
  auto slow = script(dir, "slow", "echo started; sleep 30");
  auto run = run_tool(slow.string(), {}, dir.path(), 1);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.message(), "시간이 너무 오래 걸려서 멈췄어요. 서버 연결을 확인해 주세요.");
}

TEST(RunSvn, NonInteractiveGoesAfterTheSubcommand) {
  TempDir dir;
  auto echo = script(dir, "svn", "printf '%s|' \"$@\"");
  EXPECT_EQ(run_svn(echo.string(), dir.path(), {"update", "--accept", "postpone"}, 10).value(),
            "update|--non-interactive|--accept|postpone|");
  EXPECT_EQ(run_svn(echo.string(), dir.path(), {}, 10).value(), "--non-interactive|");
}

TEST(RepoPaths, JoinAndFirstExisting) {
  TempDir dir;
  EXPECT_EQ(join_repo_path("/r", "a//b/"), fs::path("/r/a/b"));
  test::write_file(dir.path() / "y", "");
  EXPECT_EQ(first_existing_entry(dir.path(), std::string("x\0\0y\0", 5)), std::optional<std::string>("y"));
  EXPECT_EQ(first_existing_entry(dir.path(), std::string("x\0", 2)), std::nullopt);
}

TEST(TempFiles, WrittenPrivatelyInTheTemporaryFolder) {
  auto path = write_temp_file("msg", "한 줄");
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(path.value().parent_path(), fs::temp_directory_path());
  EXPECT_EQ(path.value().filename().string().rfind("brindlemoss-msg-" + std::to_string(::getpid()) + "-", 0), 0u);
  EXPECT_EQ(test::read_file(path.value()), "한 줄");
  struct stat st;
  ASSERT_EQ(::stat(path.value().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::unlink(path.value().c_str());
}

TEST(SvnRevisionText, LowercaseRsAndASign) {
  EXPECT_EQ(parse_svn_revision("12"), 12);
  EXPECT_EQ(parse_svn_revision("rr12"), 12);
  EXPECT_EQ(parse_svn_revision("+7"), 7);
  for (const char* bad : {"R12", " 12", "", "r", "+", "-", "1x", "99999999999999999999"}) {
    EXPECT_EQ(parse_svn_revision(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace bm::vcs
