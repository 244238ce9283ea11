#pragma once
// What the benchmarks that race an outside program share: running it, and
// the best wall time of a few runs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bm::bench {

// Where a benchmark keeps its generated data: $BM_BENCH_DIR, else `name`
// beside the benchmark's own binary.
inline std::filesystem::path data_dir(const char* name) {
  if (const char* dir = std::getenv("BM_BENCH_DIR")) return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

// Runs `argv` (in `cwd` when given); true when it exits with 0.
inline bool run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd = {}) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Best wall time of `run` over `runs`; `reset` runs untimed before each.
inline double best_seconds(int runs, const std::function<bool()>& run, const std::function<void()>& reset) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    reset();
    ::sync();
    auto start = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "run failed\n");
      return -1;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Best times in milliseconds of two contenders run in turns after one warm-up
// run each, so that load from elsewhere on the machine falls on both alike.
inline std::pair<double, double> best_ms_in_turns(int rounds, const std::function<void()>& ours,
                                                  const std::function<void()>& theirs) {
  auto elapsed_ms = [](const std::function<void()>& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  ours();
  theirs();
  double best_ours = 1e300, best_theirs = 1e300;
  for (int i = 0; i < rounds; ++i) {
    best_ours = std::min(best_ours, elapsed_ms(ours));
    best_theirs = std::min(best_theirs, elapsed_ms(theirs));
  }
  return {best_ours, best_theirs};
}

}  // namespace bm::bench
