/*
 * Starts child processes through `posix_spawnp`, either left running with silent streams or run to
 * their end with both outputs collected. Both ways put their stream actions into a `SpawnSetup`,
 * whose `spawn` checks the strings, adds the closing of other descriptors and starts the child.
 * `run_captured` also reaps its child; after `spawn_quiet` the caller owns the process id and has
 * to do so.
 */
#include "net/rclone_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/os_error.h"
#include "base/spawn.h"

extern char** environ;

namespace bm {
namespace {

constexpr std::chrono::seconds kRunTimeout{60};

// The pointers lead into `items`, which must stay alive and unchanged until the spawn call
// returns. The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    reset_child_signals(attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  int spawn(const std::string& program, std::vector<std::string> argv, std::vector<std::string> env,
            pid_t& pid) {
    // A C string ends at its first NUL, so the system would get a shortened name or argument; such
    // text is refused instead.
    if (has_nul(program)) return EINVAL;
    for (const auto& a : argv) {
      if (has_nul(a)) return EINVAL;
    }
    // Actions run in the order they were added. This one comes last, after the callers' `dup2`
    // actions have used the pipe ends it closes.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    auto args = pointers(argv);
    auto envp = pointers(env);
    return ::posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), envp.data());
  }
};

std::vector<std::string> own_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

void drain(int& fd, std::string& into) {
  char buffer[8192];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    // One read per call. An interrupted or empty-handed read keeps the descriptor; end of data or
    // another error closes it and sets -1, which the loop in `run_captured` takes as finished.
    into.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

int spawn_quiet(const std::string& program, const std::vector<std::string>& argv,
                const std::vector<std::string>& env, pid_t& pid) {
  SpawnSetup setup;
  for (int fd = 0; fd < 3; ++fd) {
    posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  return setup.spawn(program, argv, env, pid);
}

Result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args) {
  int out[2], err[2];
  // Close-on-exec keeps the pipe ends out of children that other threads start meanwhile; the
  // `dup2` copies on 1 and 2 do not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return Error::msg(os_error_text(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    // Saved first, because the closes may overwrite `errno`.
    int e = errno;
    ::close(out[0]);
    ::close(out[1]);
    return Error::msg(os_error_text(e));
  }
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err[1], 2);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = -1;
  // Our write ends are closed right after the start, whether or not it worked. Left open, they
  // would keep the reads from ever reaching end of data.
  int rc = setup.spawn(program, argv, own_environment(), pid);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return Error::msg(os_error_text(rc));
  }
  CapturedRun run;
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&run.out, &run.err};
  auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  bool timed_out = false;
  // Both pipes are served in one loop: reading one to its end first could leave the child blocked
  // on the other, full one.
  while (fds[0] >= 0 || fds[1] >= 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      break;
    }
    // `poll` skips an entry whose descriptor is -1, so a finished output needs no special case.
    // The 200 ms limit brings the loop back to the deadline check while the child is silent.
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(p, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] >= 0 && (p[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) drain(fds[i], *sinks[i]);
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  // The kill comes before the wait, which would otherwise last as long as the child does. The wait
  // then reaps it, so no zombie remains.
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return Error::msg("시간 초과로 중단했습니다");
  // A nonzero status or death by a signal is still a result, with `success` false and the output
  // kept; callers must check the flag.
  run.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace bm
