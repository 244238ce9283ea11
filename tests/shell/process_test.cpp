// The real executable, started as a process with a home of its own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "support/child_process.h"

namespace bm {
namespace {

using test::fresh_home;
using test::has_line;
using test::read_until;
using test::wait_exit;

test::Child start(const std::vector<std::string>& args, const std::string& home,
                  const std::vector<std::string>& extra_env = {}) {
  return test::start_child(BM_EXECUTABLE, args, home, extra_env);
}

// A fresh home, removed again when the test ends.
class TempHome {
 public:
  TempHome() : path_(fresh_home(::testing::TempDir())) {}
  ~TempHome() {
    // With an error code the removal does not throw, which in a destructor would end the test
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Lets a home be passed wherever a string is expected.
  operator const std::string&() const { return path_; }

 private:
  std::string path_;
};

// The home is built directly in the caller's variable. A copy would remove the folder when it was
// destroyed, while the other was still in use.
TempHome temp_home() { return {}; }

TEST(Process, FailedContextEndsWithStatus101AndOneLine) {
  auto home = temp_home();
  test::Child c = start({"--loopback-host"}, home, {"BM_TEST_FAIL_CONTEXT=1"});
  // The condition is never met, so reading goes on to the end of the stream and the count below
  // covers all the output.
  std::string err = read_until(c.err, [](const std::string&) { return false; });
  EXPECT_EQ(wait_exit(c.pid), 101);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("context failed during creation"), std::string::npos) << err;
}

TEST(Process, LoopbackHostAnswersAndHearsALaterLaunch) {
  auto home = temp_home();
  test::Child first = start({"--loopback-host"}, home, {"BM_SHELL_TRACE=1"});
  auto [port, token] = test::read_loopback_address(first);
  ASSERT_GT(port, 0);

  httplib::Client client("127.0.0.1", port);
  auto unknown = client.Post("/__bm/invoke/nope", {{"X-BM-Token", token}}, "{}", "application/json");
  ASSERT_TRUE(unknown);
  // The application's own dispatcher adds a code to the text, which the small dispatcher of the
  // host tests does not.
  EXPECT_EQ(bm::Json::parse(unknown->body), bm::Json({{"err", "Command nope not found"}, {"code", "UNKNOWN_COMMAND"}}));

  // The second process is started in the same home, passes its arguments to the first and ends
  // with status 0.
  test::Child later = start({"/L=/tmp", "두번째"}, home);
  EXPECT_EQ(wait_exit(later.pid), 0);
  // The trace may arrive in pieces, so the words alone are not enough. The text is cut at them
  // first, because an earlier line that is complete must not end the wait.
  std::string trace = read_until(first.err, [](const std::string& s) {
    return s.find("later launch") != std::string::npos && has_line(s.substr(s.find("later launch")));
  });
  EXPECT_NE(trace.find(R"(later launch [")" BM_EXECUTABLE R"(","/L=/tmp","두번째"])"), std::string::npos)
      << trace;

  ::kill(first.pid, SIGTERM);
  // A termination signal counts as an ordinary end, with status 0.
  EXPECT_EQ(wait_exit(first.pid), 0);
}

}  // namespace
}  // namespace bm

namespace bm {
namespace {

bm::Json post(const test::LoopbackAddress& at, const std::string& cmd, const std::string& body) {
  httplib::Client client("127.0.0.1", at.port);
  auto res = client.Post(("/__bm/invoke/" + cmd).c_str(), {{"X-BM-Token", at.token}}, body,
                         "application/json");
  // No response gives null and an unreadable body a discarded value, neither of them an exception:
  // a command that ends the process may take its own answer with it.
  return res ? bm::Json::parse(res->body, nullptr, false) : bm::Json();
}

TEST(Process, RestartStartsTheSameProcessAgainAndExitKeepsItsCode) {
  auto home = temp_home();
  test::Child c = start({"--loopback-host"}, home);
  auto before = test::read_loopback_address(c);
  ASSERT_GT(before.port, 0);
  post(before, "plugin:process%7Crestart", "{}");
  // Reads a second address from the same child's output. The process id stays the same across the
  // restart, which is why the wait at the end can still use c.pid.
  auto after = test::read_loopback_address(c);
  ASSERT_GT(after.port, 0) << "no second start";
  // A new token shows that this is a new start and not the first address read again.
  EXPECT_NE(after.token, before.token);
  post(after, "plugin:process%7Cexit", R"({"code":3})");
  EXPECT_EQ(wait_exit(c.pid), 3);
}

}  // namespace
}  // namespace bm

namespace bm {
namespace {

TEST(Process, ExitDuringALargeCopyEndsPromptlyAndLeavesNoFile) {
  for (bool by_signal : {true, false}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "process exit");
    auto home = temp_home();
    const std::string src = std::string(home) + "/big.bin";
    std::filesystem::create_directories(std::string(home) + "/dst");
    // As the system names it in /proc.
    const std::string dst = std::filesystem::canonical(std::string(home) + "/dst");
    {
      int fd = ::open(src.c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      // Reserves 1 GiB, so that the copy is still under way when the exit is asked for.
      ASSERT_EQ(::posix_fallocate(fd, 0, off_t{1} << 30), 0);
      ::close(fd);
    }
    test::Child c = start({"--loopback-host"}, home);
    auto at = test::read_loopback_address(c);
    ASSERT_GT(at.port, 0);
    // The post waits for the command's answer, so it needs a thread beside the one that ends the
    // process.
    std::thread copy([&] {
      bm::Json args = {{"jobId", "big"}, {"sources", {src}}, {"destDir", dst}, {"onConflict", "overwrite"}};
      post(at, "copy_items", args.dump());
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An open file in the destination proves that the copy has begun. Asking earlier could end the
    // process before there was anything to clean up.
    while (!test::holds_open_in(c.pid, dst) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    auto asked = std::chrono::steady_clock::now();
    if (by_signal) {
      ::kill(c.pid, SIGTERM);
    } else {
      post(at, "plugin:process%7Cexit", R"({"code":0})");
    }
    EXPECT_EQ(wait_exit(c.pid), 0);
    auto took = std::chrono::steady_clock::now() - asked;
    // Joined after the process has ended, when its closed connection lets a waiting post return.
    copy.join();
    EXPECT_LT(took, std::chrono::seconds(10));
    // The half-written file must be gone too, under whatever name it was being written.
    EXPECT_TRUE(std::filesystem::is_empty(dst)) << "a file was left in the destination";
  }
}

}  // namespace
}  // namespace bm
