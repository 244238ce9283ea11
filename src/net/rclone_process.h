#pragma once
// Starting the rclone program: the daemon, detached from every descriptor of
// ours, and short runs whose output is read.
#include <sys/types.h>

#include <string>
#include <vector>

#include "base/result.h"

namespace bm {

// Starts `argv` (argv[0] the program, looked up on PATH when it holds no
// '/') with `env`, standard streams on the null device and every other
// descriptor closed. Answers 0 and the child in `pid`, or the errno.
int spawn_quiet(const std::string& program, const std::vector<std::string>& argv,
                const std::vector<std::string>& env, pid_t& pid);

struct CapturedRun {
  std::string out;
  std::string err;
  bool success = false;  // ended with status 0
};

// Runs the program with `args`, stdin from the null device, both outputs
// read, the application's environment; killed after 60 seconds. An error
// when it cannot be started (the system's text) or ran too long.
Result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args);

}  // namespace bm
