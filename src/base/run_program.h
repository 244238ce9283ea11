#pragma once
// The one runner of outside programs the application waits for (git, svn,
// rclone, Blender, converters): an argument vector, never a shell; a working
// folder and environment of the caller's choosing; nothing of ours open in
// the child but its three standard streams; a time-out and a cancel that
// stop the program together with everything it started; both outputs read
// while it runs, as bounded captures and, when asked, line by line; the
// child always reaped. Long-lived helpers (a daemon of ours) start through
// `RunningProgram`.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"

namespace bm {

struct ProgramOptions {
  std::filesystem::path folder;  // working folder; ours when empty
  // Full environment ("NAME=value" entries); ours when unset. See
  // `environment_with`.
  std::optional<std::vector<std::string>> environment;
  // Past it the program's process group is killed; none: no limit.
  std::optional<std::chrono::milliseconds> timeout;
  // Watched while the program runs: a cancel kills its process group.
  const JobHooks* hooks = nullptr;
  // Bytes kept of each output; what comes after is read and dropped (the
  // program never blocks on a full pipe) and the capture marked cut.
  size_t max_output = size_t{256} << 20;
  size_t max_error = size_t{4} << 20;
  // Called on the running thread with every line ('\n' and a '\r' before
  // it removed; a line longer than 1 MiB comes in pieces), the last one
  // even without a line end.
  std::function<void(std::string_view)> on_output_line;
  std::function<void(std::string_view)> on_error_line;
};

struct ProgramRun {
  enum class End { Exited, Signalled, TimedOut, Cancelled };
  End end = End::Exited;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  std::string out;     // standard output as written (up to max_output)
  std::string err;     // standard error as written (up to max_error)
  bool out_cut = false;
  bool err_cut = false;

  bool succeeded() const { return end == End::Exited && exit_code == 0; }
  bool stopped() const { return end == End::TimedOut || end == End::Cancelled; }
};

// Runs `program` (a bare name looked up on the search path, or a path) with
// exactly `args`, standard input from the null device, in a session of its
// own, and waits for it. An error only when it could not be started (the
// system's text); how it ended is in the answer. After the program itself
// ends, output still held open by something it left behind is read for two
// more seconds at most.
Result<ProgramRun> run_program(const std::string& program, const std::vector<std::string>& args,
                               const ProgramOptions& options = {});

// Our environment with `set` ("NAME=value") in place of any variable of the
// same name, and without the variables whose names begin with one of
// `drop_prefixes`.
std::vector<std::string> environment_with(const std::vector<std::string>& set,
                                          const std::vector<std::string_view>& drop_prefixes = {});

// A program left running in the background, in a session of its own with
// its standard streams on the null device. Stopping (or destroying the
// handle) kills its process group and reaps it.
class RunningProgram {
 public:
  // Only `folder` and `environment` of the options apply.
  static Result<RunningProgram> start(const std::string& program, const std::vector<std::string>& args,
                                      const ProgramOptions& options = {});
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&& other) noexcept;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  pid_t pid() const { return pid_; }
  // Whether it has ended (it is reaped then); never waits.
  bool has_ended();
  void stop();

 private:
  explicit RunningProgram(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace bm
