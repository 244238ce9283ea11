/*
 * Turns a program, its arguments and a ChildSetup into one posix_spawnp call: texts are checked,
 * pointer arrays built, then stream, folder and signal settings recorded for the child to apply.
 * The caller of spawn_child must reap the child it gets. spawn_detached hands that duty to a
 * background thread.
 */
#include "base/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "base/os_error.h"

extern char** environ;

namespace bm {
namespace {

// The pointers lead into `items`, which must stay alive and unchanged until the spawn is done; the
// closing null marks the end of the array.
std::vector<char*> pointers(const std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// C strings end at the first NUL, so "a\0b" would reach the child as "a"; such texts are refused
// instead.
bool any_nul(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup) {
  if (has_nul(program) || has_nul(setup.folder.native())) return true;
  for (const auto& a : args) {
    if (has_nul(a)) return true;
  }
  if (setup.environment != nullptr) {
    for (const auto& e : *setup.environment) {
      if (has_nul(e)) return true;
    }
  }
  return false;
}

void route_stream(posix_spawn_file_actions_t& actions, int target, int source) {
  if (source == kInheritStream) return;
  if (source == kNullStream) {
    posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, source, target);
  }
}

}  // namespace

Result<pid_t> spawn_child(const std::string& program, const std::vector<std::string>& args,
                          const ChildSetup& setup) {
  if (program.empty() || any_nul(program, args, setup)) return Error::msg(os_error_text(EINVAL));
  std::vector<std::string> argv_items;
  argv_items.reserve(args.size() + 1);
  argv_items.push_back(program);
  argv_items.insert(argv_items.end(), args.begin(), args.end());
  auto argv = pointers(argv_items);
  std::vector<char*> own_env;
  char** envp = environ;
  if (setup.environment != nullptr) {
    own_env = pointers(*setup.environment);
    envp = own_env.data();
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  route_stream(actions, 0, setup.in);
  route_stream(actions, 1, setup.out);
  route_stream(actions, 2, setup.err);
  // File actions run in the order added: the caller's descriptors are copied onto 0 to 2 first,
  // and only then is everything from 3 up closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Takes effect before the program is started, so a relative program path containing a slash is
  // resolved from this folder.
  if (!setup.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  reset_child_signals(attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // The error comes back as the return value, not in errno.
  int err = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return Error::msg(os_error_text(err));
  return pid;
}

Status spawn_detached(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir) {
  ChildSetup setup;
  setup.folder = dir;
  setup.in = setup.out = setup.err = kInheritStream;
  auto pid = spawn_child(program, args, setup);
  if (!pid) return pid.error();
  reap_in_background(pid.value());
  return {};
}

void reset_child_signals(posix_spawnattr_t& attr, short extra_flags) {
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, and so does the signal mask, hence the explicit
  // reset.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // setflags replaces the earlier flags, so further ones must come in through `extra_flags`.
  posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags));
}

void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // The program runs all the same; it is reaped when we exit.
  }
}

}  // namespace bm
