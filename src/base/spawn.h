#pragma once
// Starting outside programs that the application does not wait for.
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace bm {

// Starts `program` (looked up on PATH when it has no slash) with `args` as
// its own argument vector, never through a shell, in the folder `dir` (the
// application's own working folder when empty), in a session of its own,
// with the environment and standard streams inherited and every other
// descriptor closed. A reaper collects it when it ends. Answers the system
// error text when it cannot be started.
// Collects the child `pid` on a thread of its own when it ends, so that a
// program nobody waits for does not linger as a zombie.
void reap_in_background(pid_t pid);

// A child starts with no blocked signals and with SIGPIPE and SIGCHLD at
// their defaults, whatever this process set for itself; `extra_flags` adds
// further POSIX_SPAWN_* flags (a session of its own, say).
void reset_child_signals(posix_spawnattr_t& attr, short extra_flags = 0);

Status spawn_detached(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir = {});

}  // namespace bm
