#pragma once
// Runs a piece of a test in a forked child whose address space is capped a
// little above what it maps already, so that code believing a hostile input
// and allocating for it dies there instead of passing; the parent waits a
// bounded time and kills a child that runs past it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace bm::test {

struct CappedRun {
  bool finished = false;  // exited by itself before the time ran out
  int exit_code = -1;     // its exit status when it exited
  int signal = 0;         // the signal that ended it, if one did
  double seconds = 0;

  bool passed() const { return finished && signal == 0 && exit_code == 0; }
  std::string describe() const {
    if (!finished) return "ran out of time after " + std::to_string(seconds) + " s";
    if (signal != 0) return "died of signal " + std::to_string(signal);
    return "exited with " + std::to_string(exit_code) + " after " + std::to_string(seconds) + " s";
  }
};

// The process's mapped size in bytes (VmSize), 0 when unknown.
inline uint64_t mapped_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// `body` answers the child's exit status (0: as expected).
inline CappedRun run_capped(const std::function<int()>& body, uint64_t headroom_mib = 256,
                            std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    const rlim_t cap = mapped_bytes() + headroom_mib * 1024 * 1024;
    rlimit limit_as{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit_as);
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  CappedRun run;
  if (child < 0) return run;
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == child) break;
    if (std::chrono::steady_clock::now() - start > limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.finished = true;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace bm::test
