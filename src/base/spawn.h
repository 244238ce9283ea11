#pragma once
// Starting outside programs that the application does not wait for.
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

Status spawn_detached(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir = {});

}  // namespace bm
