#pragma once
// Starts the real executable as a child with a home of its own (XDG folders
// below it) and reads what it prints; for process tests and benchmarks.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <algorithm>
#include <vector>

namespace bm::test {

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
  int err = -1;  // its standard error
};

// A fresh temporary home under `parent`, with data, cache, config and a
// private run folder.
inline std::string fresh_home(const std::string& parent) {
  std::string tmpl = parent + "/bm-process-XXXXXX";
  std::string home = ::mkdtemp(tmpl.data());
  for (const char* sub : {"data", "cache", "config", "run"}) {
    std::filesystem::create_directories(home + "/" + sub);
  }
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  return home;
}

inline Child start_child(const std::string& executable, const std::vector<std::string>& args,
                         const std::string& home, const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                  "XDG_CACHE_HOME=" + home + "/cache",
                                  "XDG_CONFIG_HOME=" + home + "/config",
                                  "XDG_RUNTIME_DIR=" + home + "/run", "PATH=/usr/bin:/bin"};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // A page's silent update check asks a closed port on loopback, never the
  // real update server.
  bool own_endpoint = std::any_of(extra_env.begin(), extra_env.end(),
                                  [](const std::string& e) { return e.rfind("BM_UPDATE_ENDPOINT=", 0) == 0; });
  if (!own_endpoint) env.push_back("BM_UPDATE_ENDPOINT=http://127.0.0.1:9/latest.json");
  std::vector<std::string> argv = {executable};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  for (auto& e : env) cenv.push_back(e.data());
  cargv.push_back(nullptr);
  cenv.push_back(nullptr);
  Child c;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return c;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return c;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (::posix_spawn(&c.pid, executable.c_str(), &actions, nullptr, cargv.data(), cenv.data()) != 0) {
    c.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  c.out = out[0];
  c.err = err[0];
  return c;
}

// Reads `fd` until `done` says so, the stream ends, or 20 seconds pass.
inline std::string read_until(int fd, const std::function<bool(const std::string&)>& done) {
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

inline bool has_line(const std::string& text) { return text.find('\n') != std::string::npos; }

// Helper threads of the test program that must come to rest before a fork:
// a child forked while another thread is inside the allocator would wait
// for its lock forever (the sanitizers' allocator takes none across a fork).
// Each rest-bringer is registered for its lifetime; every fork made by
// run_with_capped_memory settles them all first.
class ForkSettler {
 public:
  explicit ForkSettler(std::function<void()> settle) : settle_(std::move(settle)) {
    std::lock_guard lock(mutex());
    all().push_back(this);
  }
  ~ForkSettler() {
    std::lock_guard lock(mutex());
    all().erase(std::find(all().begin(), all().end(), this));
  }
  ForkSettler(const ForkSettler&) = delete;
  ForkSettler& operator=(const ForkSettler&) = delete;

  static void settle_all() {
    std::lock_guard lock(mutex());
    for (ForkSettler* s : all()) s->settle_();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<ForkSettler*>& all() {
    static std::vector<ForkSettler*> list;
    return list;
  }
  std::function<void()> settle_;
};

// Runs `work` in a forked child whose address space may grow by `extra_mib`
// beyond what it has at the start, and answers the child's wait status:
// hostile input must fail there, not exhaust memory. `work` answers the
// child's exit code. A child still running after `limit` is killed (its
// status then tells of SIGKILL): hostile input must not hang either.
inline int run_with_capped_memory(size_t extra_mib, const std::function<int()>& work,
                                  std::chrono::seconds limit = std::chrono::seconds(60)) {
  ForkSettler::settle_all();
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::ifstream status("/proc/self/status");
    uint64_t vm_kb = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0) vm_kb = std::stoull(line.substr(7));
    }
    const rlim_t cap = (vm_kb + extra_mib * 1024) * 1024;
    rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    int code = 3;
    try {
      code = work();
    } catch (...) {
    }
    ::_exit(code);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// `run_with_capped_memory` with the time it took, told when it fails.
struct CappedRun {
  int status = -1;
  double seconds = 0;

  bool passed() const { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  std::string describe() const {
    std::string how = status < 0             ? "did not start"
                      : WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status))
                                            : "exited with " + std::to_string(WEXITSTATUS(status));
    return how + " after " + std::to_string(seconds) + " s";
  }
};

inline CappedRun run_capped(const std::function<int()>& work, size_t extra_mib = 256,
                            std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto start = std::chrono::steady_clock::now();
  CappedRun run;
  run.status = run_with_capped_memory(extra_mib, work, limit);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

inline int wait_exit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether process `pid` holds a file open in `folder` (as /proc names it):
// a copy on its way in, even one without a name yet.
inline bool holds_open_in(pid_t pid, const std::string& folder) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    auto target = std::filesystem::read_symlink(fd.path(), ec);
    if (!ec && target.string().rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

// Resident memory of process `pid` in KiB; -1 when it cannot be read.
inline long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The loopback address the child printed ("http://127.0.0.1:<port>/?token=…").
struct LoopbackAddress {
  int port = 0;
  std::string token;
};
inline LoopbackAddress read_loopback_address(const Child& c) {
  std::string out = read_until(c.out, has_line);
  const std::string prefix = "BM_LOOPBACK_URL http://127.0.0.1:";
  if (out.rfind(prefix, 0) != 0) return {};
  std::string url = out.substr(16, out.find('\n') - 16);
  return {std::stoi(url.substr(url.rfind(':') + 1)), url.substr(url.find("token=") + 6)};
}

}  // namespace bm::test
