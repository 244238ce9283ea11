// The runner of outside programs, with real child processes: arguments as
// given, folder and environment, start failures, the time-out and the cancel
// stopping the whole process group, bounded captures, lines, nothing of ours
// leaked into the child, and every child reaped.
#include "base/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/temp_env.h"
#include "support/child_process.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDir;

fs::path script(const TempDir& dir, const std::string& name, const std::string& body) {
  fs::path p = dir.path() / name;
  // The stream is a temporary, so the file is written and closed when this statement ends. Linux
  // refuses to run a file that is still open for writing.
  std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
  ::chmod(p.c_str(), 0755);
  return p;
}

// A file that cannot be opened reads as empty text; pid_from and process_gone both count on that.
std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to 5 s for the file a script writes its helper's id into.
pid_t pid_from(const fs::path& p) {
  // echo ends its line with a newline, so waiting for it makes sure that the number is there in
  // full.
  for (int i = 0; i < 500 && read_text(p).find('\n') == std::string::npos; ++i) std::this_thread::sleep_for(10ms);
  std::string text = read_text(p);
  return text.empty() ? -1 : std::stoi(text);
}

// Gone, or dead and waiting for a parent that is not us to collect it.
bool process_gone(pid_t pid) {
  // A killed process may take a moment to go, so this looks up to 200 times, 10 ms apart.
  for (int i = 0; i < 200; ++i) {
    std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    // The line reads "42 (sh) Z 1 ...". The program name in brackets may itself hold brackets or
    // spaces, so the search is for the last one; the state letter follows two places on.
    size_t close = stat.rfind(')');
    // Empty text means that /proc no longer has the process.
    if (stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z")) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// ECHILD says that this process has no such child to wait for, so someone has already collected
// it. A child still running would give 0 and a dead one not yet collected its id. This works only
// for direct children, hence process_gone for helpers.
bool reaped(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(RunProgram, ArgumentsReachTheProgramAsGivenNeverThroughAShell) {
  TempDir dir;
  // printf repeats its format for each argument, so the brackets show where one ends and an empty
  // one still prints as [].
  auto echo = script(dir, "args", "printf '[%s]' \"$@\"; pwd >&2; exit 3");
  ProgramOptions options;
  options.folder = dir.path();
  auto run = run_program(echo.string(), {"a b", "$(touch x)", "; rm -rf /", "", "-n"}, options);
  // ok() says only that the program was started and followed to its end; its exit code of 3 shows
  // up in succeeded().
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_EQ(run.value().out, "[a b][$(touch x)][; rm -rf /][][-n]");
  EXPECT_EQ(run.value().err, fs::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(run.value().end, ProgramRun::End::Exited);
  EXPECT_EQ(run.value().exit_code, 3);
  EXPECT_FALSE(run.value().succeeded());
  // The program runs in dir, so a shell that had expanded the second argument would have left the
  // file x there.
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST(RunProgram, EnvironmentIsTheCallersChoice) {
  test::ScopedEnv keep("BM_RUN_KEEP", "kept");
  test::ScopedEnv drop("BM_DROP_ME", "secret");
  test::ScopedEnv replace("BM_RUN_REPLACE", "old");
  ProgramOptions options;
  // The first list adds or replaces variables, the second removes them by the start of their name:
  // "BM_DROP" takes out BM_DROP_ME. In the output the dropped one is the gap between the two bars.
  options.environment = environment_with({"BM_RUN_REPLACE=new", "BM_RUN_ADDED=1"}, {"BM_DROP"});
  auto run = run_program("sh", {"-c", "echo \"$BM_RUN_KEEP|$BM_DROP_ME|$BM_RUN_REPLACE|$BM_RUN_ADDED\""}, options);
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_EQ(run.value().out, "kept||new|1\n");
  EXPECT_TRUE(run.value().succeeded());
}

TEST(RunProgram, AStartFailureIsAnErrorWithTheSystemsText) {
  TempDir dir;
  struct Case { std::string program; fs::path folder; int err; };
  // The second row names a program that exists, so its ENOENT comes from the folder. The third has
  // a NUL inside and is given its length of 5; cut at the NUL it would be a different name, "tr".
  const Case cases[] = {
      {"no-such-program-here", {}, ENOENT},
      {"true", dir.path() / "missing", ENOENT},
      {std::string("tr\0ue", 5), {}, EINVAL},
      {"", {}, EINVAL},
  };
  for (const auto& c : cases) {
    ProgramOptions options;
    options.folder = c.folder;
    auto run = run_program(c.program, {}, options);
    ASSERT_FALSE(run.ok()) << c.program;
    EXPECT_NE(run.message().find("(os error " + std::to_string(c.err) + ")"), std::string::npos) << run.message();
  }
}

TEST(RunProgram, TheTimeOutKillsTheWholeGroupAndReaps) {
  TempDir dir;
  // $$ is the script's own id and $! that of the sleep it starts. The final wait keeps the script
  // alive as long as its helper, so both are running when the time is up.
  auto slow = script(dir, "slow", "echo $$ > leader; sleep 60 & echo $! > helper; echo started; wait");
  ProgramOptions options;
  options.folder = dir.path();
  options.timeout = 300ms;
  auto begun = std::chrono::steady_clock::now();
  auto run = run_program(slow.string(), {}, options);
  ASSERT_TRUE(run.ok()) << run.message();
  // Far below the 60 s of the sleep, so the run cannot have ended by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 3s);
  EXPECT_EQ(run.value().end, ProgramRun::End::TimedOut);
  EXPECT_TRUE(run.value().stopped());
  EXPECT_EQ(run.value().out, "started\n") << "what came before the time-out is kept";
  EXPECT_TRUE(reaped(pid_from(dir.path() / "leader")));
  // The helper is the script's child and not ours, so waitpid could tell nothing about it.
  EXPECT_TRUE(process_gone(pid_from(dir.path() / "helper"))) << "the program's own child is stopped too";
}

TEST(RunProgram, ACancelThroughTheJobHooksStopsTheGroup) {
  TempDir dir;
  // Both ids are written before "ready" is printed, so the files exist by the time the cancel is
  // asked for.
  auto slow = script(dir, "slow", "echo $$ > leader; sleep 60 & echo $! > helper; echo ready; wait");
  std::atomic<bool> cancel{false};
  JobHookFns hooks;
  hooks.on_cancelled = [&] { return cancel.load(); };
  ProgramOptions options;
  options.folder = dir.path();
  options.hooks = &hooks;
  // The cancel comes from the program's own output, not from a timer. Once set, the flag stays set
  // whatever lines follow.
  options.on_output_line = [&](std::string_view line) { cancel = cancel || line == "ready"; };
  auto begun = std::chrono::steady_clock::now();
  auto run = run_program(slow.string(), {}, options);
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 3s);
  EXPECT_EQ(run.value().end, ProgramRun::End::Cancelled);
  EXPECT_TRUE(reaped(pid_from(dir.path() / "leader")));
  EXPECT_TRUE(process_gone(pid_from(dir.path() / "helper")));
}

TEST(RunProgram, CapturesAreBoundedAndTheProgramNeverBlocksOnAFullPipe) {
  ProgramOptions options;
  options.max_output = 1000;
  options.max_error = 10;
  // Five million bytes are far more than a pipe holds, so head can finish only if the runner goes
  // on reading after its 1000 bytes are full.
  auto run = run_program("sh", {"-c", "head -c 5000000 /dev/zero; echo 0123456789abcdef >&2"}, options);
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_TRUE(run.value().succeeded());
  EXPECT_EQ(run.value().out, std::string(1000, '\0'));
  EXPECT_TRUE(run.value().out_cut);
  // The start of the output is kept and the rest dropped: 10 of the 16 characters remain.
  EXPECT_EQ(run.value().err, "0123456789");
  EXPECT_TRUE(run.value().err_cut);
}

TEST(RunProgram, EndlessOutputStaysWithinMemory) {
  // The work runs in a process of its own, which reports by exit status: 0 when the checks hold, 1
  // when not.
  int status = test::run_with_capped_memory(64, [] {
    ProgramOptions options;
    options.max_output = 1 << 20;
    options.timeout = 1500ms;
    // Counting lines shows that the line callback is served while the output has no end.
    size_t lines = 0;
    options.on_output_line = [&](std::string_view) { ++lines; };
    auto run = run_program("yes", {}, options);
    // The capture must be filled to exactly its bound of 1048576 bytes, and the run must end by
    // the time-out, since yes never stops by itself.
    bool bounded = run.ok() && run.value().end == ProgramRun::End::TimedOut && run.value().out.size() == (1u << 20);
    return bounded && lines > 0 ? 0 : 1;
  });
  // A child ended by a signal has no exit status, so this is asked first.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RunProgram, LinesOfBothOutputsCRLFAndTheLastUnfinishedOne) {
  std::vector<std::string> out, err;
  ProgramOptions options;
  options.on_output_line = [&](std::string_view l) { out.emplace_back(l); };
  options.on_error_line = [&](std::string_view l) { err.emplace_back(l); };
  // The carriage return before a newline is taken off the line, an empty line is still reported,
  // and "c" is delivered although no newline follows it.
  auto run = run_program("sh", {"-c", "printf 'a\\r\\n\\nb\\nc'; printf 'e1\\ne2\\n' >&2"}, options);
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_EQ(out, (std::vector<std::string>{"a", "", "b", "c"}));
  EXPECT_EQ(err, (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(run.value().out, "a\r\n\nb\nc") << "the capture keeps the bytes";
}

TEST(RunProgram, NothingButTheStandardStreamsIsOpenInTheChild) {
  // Were this descriptor passed on to the child, ls would list one more number.
  int leaky = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  ASSERT_GE(leaky, 0);
  auto run = run_program("sh", {"-c", "ls /proc/self/fd; readlink /proc/self/fd/0"});
  ::close(leaky);
  ASSERT_TRUE(run.ok()) << run.message();
  // 0, 1, 2 and the folder ls itself opens; stdin is the null device.
  EXPECT_EQ(run.value().out, "0\n1\n2\n3\n/dev/null\n");
}

TEST(RunProgram, AHelperLeftHoldingTheOutputDoesNotHoldTheAnswer) {
  TempDir dir;
  // The script ends at once, but its sleep keeps the output pipe open for 30 s. A runner that
  // waited for the end of the output would take that long.
  auto parent = script(dir, "parent", "echo $$ > leader; sleep 30 & echo $! > helper; echo done");
  ProgramOptions options;
  options.folder = dir.path();
  auto begun = std::chrono::steady_clock::now();
  auto run = run_program(parent.string(), {}, options);
  auto took = std::chrono::steady_clock::now() - begun;
  // Here the helper outlives the run, so the test stops it, and does so before the first ASSERT
  // can leave the test.
  pid_t helper = pid_from(dir.path() / "helper");
  ::kill(helper, SIGKILL);
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_TRUE(run.value().succeeded());
  EXPECT_EQ(run.value().out, "done\n");
  EXPECT_LT(took, 10s);
  EXPECT_TRUE(reaped(pid_from(dir.path() / "leader")));
}

TEST(RunningProgram, RunsUntilStoppedThenItsGroupIsGoneAndReaped) {
  TempDir dir;
  auto daemon = script(dir, "daemon", "sleep 60 & echo $! > helper; wait");
  ProgramOptions options;
  options.folder = dir.path();
  auto started = RunningProgram::start(daemon.string(), {}, options);
  ASSERT_TRUE(started.ok()) << started.message();
  RunningProgram program = std::move(started.value());
  // Waiting for the helper's id makes sure that the group has both its members before stop() is
  // called.
  pid_t helper = pid_from(dir.path() / "helper");
  EXPECT_FALSE(program.has_ended());
  // Taken before stop(), so that the check below asks about the id the program ran under.
  pid_t pid = program.pid();
  program.stop();
  EXPECT_TRUE(program.has_ended());
  EXPECT_TRUE(reaped(pid));
  EXPECT_TRUE(process_gone(helper));

  auto quick = RunningProgram::start("true", {});
  ASSERT_TRUE(quick.ok());
  // No stop() is called for this one: it ends by itself, and the child must have been collected
  // once has_ended() says true.
  for (int i = 0; i < 500 && !quick.value().has_ended(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(quick.value().has_ended());
  EXPECT_TRUE(reaped(quick.value().pid()));
  // A program that cannot be started is reported by start() itself, not later through has_ended().
  EXPECT_FALSE(RunningProgram::start("no-such-program-here", {}).ok());
}

}  // namespace
}  // namespace bm
