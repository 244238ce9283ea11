#pragma once
// What the benchmarks that race an outside program share: running it, and
// the best wall time of a few runs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// Runs `argv` and answers its standard output, or nothing when it cannot
// start or does not exit with 0.
inline std::optional<std::string> capture_program(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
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

// Medians in milliseconds of two contenders over `rounds` rounds, each round
// running ours and then theirs, so that load from elsewhere on the machine
// falls on both alike. `reset(true)` runs untimed before each of our runs,
// `reset(false)` before each of theirs. A run answering false makes its
// side's median negative.
inline std::pair<double, double> median_ms_in_turns(int rounds, const std::function<bool()>& ours,
                                                    const std::function<bool()>& theirs,
                                                    const std::function<void(bool)>& reset = [](bool) {}) {
  auto timed_ms = [&](const std::function<bool()>& fn, bool& failed) {
    reset(&fn == &ours);
    auto t0 = std::chrono::steady_clock::now();
    if (!fn()) failed = true;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  std::vector<double> ours_ms, theirs_ms;
  bool ours_failed = false, theirs_failed = false;
  for (int i = 0; i < rounds; ++i) {
    ours_ms.push_back(timed_ms(ours, ours_failed));
    theirs_ms.push_back(timed_ms(theirs, theirs_failed));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  return {ours_failed ? -1 : median(ours_ms), theirs_failed ? -1 : median(theirs_ms)};
}

// The system's load averages over 1, 5 and 15 minutes, as a text.
inline std::string load_average() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

// Rounds of a comparison: $BM_BENCH_ROUNDS, else `fallback`.
inline int rounds_from_env(int fallback) {
  const char* text = std::getenv("BM_BENCH_ROUNDS");
  int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : fallback;
}

}  // namespace bm::bench
