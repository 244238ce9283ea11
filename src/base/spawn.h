#pragma once
// Starting outside programs: one way to make a child process (argument
// vector, never a shell; a session of its own; every descriptor beyond the
// standard three closed) and the fire-and-forget start built on it.
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace bm {

// Where one of a child's standard streams goes.
inline constexpr int kInheritStream = -2;  // the same as ours
inline constexpr int kNullStream = -1;     // the null device
// (any other value: that descriptor of ours)

struct ChildSetup {
  std::filesystem::path folder;  // working folder; ours when empty
  // Full environment ("NAME=value" entries); ours when null.
  const std::vector<std::string>* environment = nullptr;
  int in = kNullStream;
  int out = kNullStream;
  int err = kNullStream;
};

// Starts `program` (looked up on PATH when it has no slash) with `args` as
// its argument vector, in a session and process group of its own (so it has
// no terminal to prompt on and can be stopped with everything it started),
// signals at their defaults, nothing open beyond the three standard streams.
// Answers the child's id, or the system's error text when it cannot start
// (no such program, a folder that cannot be entered, a NUL in any text).
Result<pid_t> spawn_child(const std::string& program, const std::vector<std::string>& args,
                          const ChildSetup& setup);

// Collects the child `pid` on a thread of its own when it ends, so that a
// program nobody waits for does not linger as a zombie.
void reap_in_background(pid_t pid);

// A child starts with no blocked signals and with SIGPIPE and SIGCHLD at
// their defaults, whatever this process set for itself; `extra_flags` adds
// further POSIX_SPAWN_* flags (a session of its own, say).
void reset_child_signals(posix_spawnattr_t& attr, short extra_flags = 0);

// Starts a program the application does not wait for, with our environment
// and standard streams, in the folder `dir` (ours when empty). A reaper
// collects it when it ends. Answers the system error text when it cannot be
// started.
Status spawn_detached(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir = {});

}  // namespace bm
