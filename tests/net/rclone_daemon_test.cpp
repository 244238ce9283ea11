// The rclone daemon's life against stand-in programs: a remote-control
// server of our own (credentials checked, requests logged), a program that
// exits at once, one that never answers, and one that does not exist.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <httplib.h>

#include "net/rclone.h"

namespace bm {
namespace {

class Scratch {
 public:
  Scratch() {
    std::string tmpl = ::testing::TempDir() + "/rclone-daemon-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which matters inside a destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string script(const std::string& name, const std::string& text) const {
    std::string path = dir_ + "/" + name;
    // The unnamed stream closes at the end of this statement, so the text is complete on disk
    // before the script is made executable and run.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0755);
    return path;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Every test leaves no daemon and the default program behind.
class RcloneDaemonTest : public ::testing::Test {
 protected:
  void TearDown() override {
    stop_rclone_daemon();
    set_rclone_program_path("");
  }
  Scratch scratch_;
};

// The stand-in server with its log beside it.
class StandInDaemonTest : public RcloneDaemonTest {
 protected:
  void SetUp() override {
    // The log path is set before any call can start the daemon, because a child gets its
    // environment when it is started.
    log_ = scratch_.dir() + "/log";
    ::setenv("RC_STAND_IN_LOG", log_.c_str(), 1);
    set_rclone_program_path(BM_RC_STAND_IN);
  }
  std::vector<Json> log() const {
    std::vector<Json> lines;
    std::ifstream in(log_);
    // Reads the file from the top on each call, so the result covers everything logged so far, by
    // earlier daemons of the same test too.
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  size_t count_path(const std::string& path) const {
    size_t n = 0;
    for (const Json& line : log()) n += line.value("path", "") == path ? 1 : 0;
    return n;
  }
  std::string log_;
};

// Signal 0 delivers nothing and only tests the pid. Any error but ESRCH, such as a missing
// permission, still means the process exists; so does a child that has ended but was not yet
// waited for.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

TEST_F(RcloneDaemonTest, StoppingWithoutADaemonDoesNothing) {
  stop_rclone_daemon();
  EXPECT_FALSE(rclone_daemon_view().has_value());
}

TEST_F(StandInDaemonTest, FirstCallStartsAndPollsThenRequestsCarryTheCredentials) {
  // A proxy from the environment is never used for the loopback daemon.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  // The proxy variable is removed right after the call and before the first ASSERT, so a failing
  // test does not pass it on to the next.
  auto first = rclone_rc_call("operations/list", Json{{"fs", "r:"}});
  ::unsetenv("http_proxy");
  ASSERT_TRUE(first) << first.message();
  EXPECT_EQ(Json::parse(first.value()["echo"].get<std::string>()), Json({{"fs", "r:"}}));
  ASSERT_TRUE(rclone_rc_call("operations/list", Json::object()));
  EXPECT_EQ(count_path("/rc/noop"), 1u) << "a running daemon is not polled again";

  auto lines = log();
  const Json& start = lines.front();
  std::string user = start["user"], password = start["password"];
  EXPECT_GE(user.size(), 16u);
  EXPECT_GE(password.size(), 16u);
  EXPECT_NE(user, password);
  EXPECT_EQ(start["argv"][0], "rcd");
  EXPECT_EQ(start["argv"][1], "--rc-addr");
  // The start line does hold the password, so it reached the program by another way than its
  // arguments, which other users could read in the process list.
  for (const Json& arg : start["argv"]) {
    EXPECT_EQ(arg.get<std::string>().find(password), std::string::npos) << "password on the command line";
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i]["authorised"].get<bool>()) << lines[i].dump();
    EXPECT_TRUE(lines[i]["agent"].is_null()) << "no user agent of its own";
  }
  EXPECT_EQ(lines.back()["type"], "application/json");
}

TEST_F(StandInDaemonTest, RepliesOutside2xxGiveTheirErrorTextOrTheGenericOne) {
  struct Case {
    const char* operation;
    std::string message;
  } cases[] = {
      {"err/text", "boom"},
      {"err/empty", "rclone RC 오류"},
      {"err/number", "rclone RC 오류"},
  };
  for (const auto& c : cases) {
    auto reply = rclone_rc_call(c.operation, Json::object());
    ASSERT_FALSE(reply) << c.operation;
    EXPECT_EQ(reply.message(), c.message) << c.operation;
  }
  for (const char* unreadable : {"bad/json", "bad/errjson"}) {
    auto reply = rclone_rc_call(unreadable, Json::object());
    ASSERT_FALSE(reply);
    // Only the fixed beginning is compared, as the parser's own detail follows it.
    EXPECT_EQ(reply.message().rfind("rclone 응답을 해석할 수 없습니다: ", 0), 0u) << reply.message();
  }
}

TEST_F(StandInDaemonTest, ADaemonKilledFromOutsideIsReplacedWithNewPortAndCredentials) {
  ASSERT_TRUE(rclone_rc_call("x", Json::object()));
  auto before = rclone_daemon_view();
  ASSERT_TRUE(before);
  ::kill(before->pid, SIGKILL);
  while (process_exists(before->pid) && ::waitpid(before->pid, nullptr, WNOHANG) == 0) ::usleep(10000);
  // The loop above ends only when the killed child is gone: waitpid with WNOHANG answers 0 while
  // it still runs. It also collects the child, so this call has to notice the loss although there
  // is nothing left to wait for.
  auto again = rclone_rc_call("x", Json::object());
  ASSERT_TRUE(again) << again.message();
  auto after = rclone_daemon_view();
  ASSERT_TRUE(after);
  EXPECT_NE(after->pid, before->pid);
  auto lines = log();
  std::vector<Json> starts;
  for (const Json& line : lines) {
    if (line.contains("argv")) starts.push_back(line);
  }
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NE(starts[0]["password"], starts[1]["password"]);
}

TEST_F(StandInDaemonTest, StoppingKillsAndReapsTheDaemonAndAChangedPathStopsIt) {
  ASSERT_TRUE(rclone_rc_call("x", Json::object()));
  auto running = rclone_daemon_view();
  ASSERT_TRUE(running);
  // Blanks around the path are trimmed before it is compared, so this counts as unchanged and the
  // daemon keeps running.
  set_rclone_program_path(std::string("  ") + BM_RC_STAND_IN + "\t");
  EXPECT_TRUE(rclone_daemon_view()) << "the same path keeps the daemon";
  EXPECT_EQ(rclone_program_path(), BM_RC_STAND_IN);

  set_rclone_program_path("   ");
  EXPECT_EQ(rclone_program_path(), "rclone");
  EXPECT_FALSE(rclone_daemon_view());
  errno = 0;
  // A running child would give 0 and an ended but uncollected one its pid. Only -1 with ECHILD
  // shows that the stop also waited for it.
  EXPECT_EQ(::waitpid(running->pid, nullptr, WNOHANG), -1) << "already reaped";
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(RcloneDaemonTest, AProgramThatExitsAtOnceEndsTheCallAndLeavesNoDaemon) {
  set_rclone_program_path(scratch_.script("exits", "#!/bin/sh\nexit 3\n"));
  auto reply = rclone_rc_call("operations/list", Json::object());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.message(), "rclone rcd 데몬이 곧바로 종료되었습니다 — rclone 버전·설정을 확인하세요.");
  EXPECT_FALSE(rclone_daemon_view());
}

TEST_F(RcloneDaemonTest, AProgramThatNeverAnswersTimesOutAndStaysRegistered) {
  // exec puts sleep in the shell's place under the same pid, so stopping the daemon ends the sleep
  // itself and leaves no orphan.
  set_rclone_program_path(scratch_.script("silent", "#!/bin/sh\nexec sleep 600\n"));
  set_rclone_poll_interval(std::chrono::milliseconds(10));
  auto reply = rclone_rc_call("operations/list", Json::object());
  // Set back before the first ASSERT, which may return early; TearDown does not restore the
  // interval.
  set_rclone_poll_interval(std::chrono::milliseconds(100));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.message(), "rclone rcd 데몬이 응답하지 않습니다 (시간 초과).");
  auto child = rclone_daemon_view();
  ASSERT_TRUE(child) << "the child stays registered";
  // The child still counts as running, so this call skips start and polling, sends its request at
  // once and fails with the message for a failed call instead of the time-out.
  auto next = rclone_rc_call("operations/list", Json::object());
  ASSERT_FALSE(next);
  EXPECT_EQ(next.message().rfind("rclone RC 호출 실패: ", 0), 0u) << next.message();
  EXPECT_EQ(rclone_daemon_view()->pid, child->pid) << "used without a new start";
}

TEST_F(RcloneDaemonTest, AMissingProgramIsNamedInEveryMessage) {
  // A name inside the test's own new folder, so it cannot exist by chance. The three entry points
  // word their messages differently but give the same path and system reason.
  std::string missing = scratch_.dir() + "/no-such-rclone";
  set_rclone_program_path(missing);
  auto call = rclone_rc_call("operations/list", Json::object());
  ASSERT_FALSE(call);
  EXPECT_EQ(call.message(), "rclone를 실행할 수 없습니다 (" + missing +
                                "): No such file or directory (os error 2) — PATH에 두거나 설정에서 rclone 경로를 "
                                "지정하세요.");
  auto version = rclone_version_line();
  ASSERT_FALSE(version);
  EXPECT_EQ(version.message(), "rclone를 찾을 수 없습니다 (" + missing + "): No such file or directory (os error 2)");
  auto remotes = rclone_remote_names();
  ASSERT_FALSE(remotes);
  EXPECT_EQ(remotes.message(),
            "rclone 리모트 목록을 가져올 수 없습니다 (" + missing + "): No such file or directory (os error 2)");
}

TEST_F(RcloneDaemonTest, VersionAndListremotesReadTheProgramsOutput) {
  set_rclone_program_path(scratch_.script("fake", R"(#!/bin/sh
case "$1" in
  version) printf ' rclone v9.9 \r\nmore\n'; exit 1 ;;
  listremotes) printf 'a:\r\nb:\n\n c: \n' ;;
esac
)"));
  // The first line counts, trimmed of its blanks and carriage return, even though the script exits
  // with 1.
  EXPECT_EQ(rclone_version_line().value(), "rclone v9.9");
  // Each name loses its blanks, carriage return and closing colon, so " c: " becomes "c"; the
  // empty line gives no entry.
  EXPECT_EQ(rclone_remote_names().value(), (std::vector<std::string>{"a", "b", "c"}));

  set_rclone_program_path(scratch_.script("quiet", "#!/bin/sh\necho ' no config ' >&2\nexit 2\n"));
  // With nothing on standard output the version falls back to the plain name, while the remote
  // list fails with the trimmed error output as its message.
  EXPECT_EQ(rclone_version_line().value(), "rclone");
  auto remotes = rclone_remote_names();
  ASSERT_FALSE(remotes);
  EXPECT_EQ(remotes.message(), "no config");
}

}  // namespace
}  // namespace bm
