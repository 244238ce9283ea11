// The real executable, started as a process with a home of its own.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/json.h"

extern char** environ;

namespace bm {
namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

std::string fresh_home() {
  std::string tmpl = ::testing::TempDir() + "/bm-process-XXXXXX";
  std::string home = ::mkdtemp(tmpl.data());
  for (const char* sub : {"data", "cache", "config", "run"}) {
    std::filesystem::create_directories(home + "/" + sub);
  }
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  return home;
}

Child start(const std::vector<std::string>& args, const std::string& home,
            const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                  "XDG_CACHE_HOME=" + home + "/cache",
                                  "XDG_CONFIG_HOME=" + home + "/config",
                                  "XDG_RUNTIME_DIR=" + home + "/run", "PATH=/usr/bin:/bin"};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<std::string> argv = {BM_EXECUTABLE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  for (auto& e : env) cenv.push_back(e.data());
  cargv.push_back(nullptr);
  cenv.push_back(nullptr);
  int out[2], err[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  Child c;
  EXPECT_EQ(::posix_spawn(&c.pid, argv[0].c_str(), &actions, nullptr, cargv.data(), cenv.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  c.out = out[0];
  c.err = err[0];
  return c;
}

// Reads `fd` until `done` says so, the stream ends, or 20 seconds pass.
std::string read_until(int fd, const std::function<bool(const std::string&)>& done) {
  std::string data;
  char buf[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done(data) && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

int wait_exit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool has_line(const std::string& text) { return text.find('\n') != std::string::npos; }

TEST(Process, FailedContextEndsWithStatus101AndOneLine) {
  auto home = fresh_home();
  Child c = start({"--loopback-host"}, home, {"BM_TEST_FAIL_CONTEXT=1"});
  std::string err = read_until(c.err, [](const std::string&) { return false; });
  EXPECT_EQ(wait_exit(c.pid), 101);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("context failed during creation"), std::string::npos) << err;
}

TEST(Process, LoopbackHostAnswersAndHearsALaterLaunch) {
  auto home = fresh_home();
  Child first = start({"--loopback-host"}, home, {"BM_SHELL_TRACE=1"});
  std::string out = read_until(first.out, has_line);
  ASSERT_EQ(out.rfind("BM_LOOPBACK_URL http://127.0.0.1:", 0), 0u) << out;
  std::string url = out.substr(16, out.find('\n') - 16);
  std::string token = url.substr(url.find("token=") + 6);
  int port = std::stoi(url.substr(url.rfind(':') + 1));

  httplib::Client client("127.0.0.1", port);
  auto unknown = client.Post("/__bm/invoke/nope", {{"X-BM-Token", token}}, "{}", "application/json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(bm::Json::parse(unknown->body), bm::Json({{"err", "Command nope not found"}}));

  Child later = start({"/L=/tmp", "두번째"}, home);
  EXPECT_EQ(wait_exit(later.pid), 0);
  std::string trace = read_until(first.err, [](const std::string& s) {
    return s.find("later launch") != std::string::npos && has_line(s.substr(s.find("later launch")));
  });
  EXPECT_NE(trace.find(R"(later launch [")" BM_EXECUTABLE R"(","/L=/tmp","두번째"])"), std::string::npos)
      << trace;

  ::kill(first.pid, SIGTERM);
  EXPECT_EQ(wait_exit(first.pid), 0);
}

}  // namespace
}  // namespace bm
