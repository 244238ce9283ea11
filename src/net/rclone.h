#pragma once
// Cloud remotes through the outside program rclone: the configured program
// path, one remote-control daemon (`rclone rcd`) per application process on
// a loopback port, and the client that sends it requests. The daemon starts
// with the first request and lives until the application exits or the
// program path changes. Its user name and password are made up at each start,
// reach it through its environment and stay in this process's memory.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/module_setup.h"
#include "base/result.h"

namespace bm {

// Sends one remote-control request (`operation` such as "operations/list")
// with `params` as its JSON body, starting the daemon first when none runs.
// Answers the reply's value, or the user message. Blocks its thread.
Result<Json> rclone_rc_call(std::string_view operation, const Json& params);

// A copy of the configured program path ("rclone" until one is set).
std::string rclone_program_path();
// Stores the trimmed path ("rclone" when blank); a changed path stops the
// daemon so the next request starts the new program.
void set_rclone_program_path(std::string_view path);

// Kills and reaps the daemon, if one was started; otherwise nothing.
void stop_rclone_daemon();

// `rclone version`: its first output line, or "rclone" when it printed nothing.
Result<std::string> rclone_version_line();
// `rclone listremotes`: the configured remotes' names.
Result<std::vector<std::string>> rclone_remote_names();
// Names from `listremotes` output: one a line, blanks and trailing ':' removed.
std::vector<std::string> parse_listremotes(std::string_view text);

// For tests: the running daemon's process id and port.
struct RcloneDaemonView {
  pid_t pid = -1;
  uint16_t port = 0;
};
std::optional<RcloneDaemonView> rclone_daemon_view();
// For tests: one readiness poll's pause (100 ms).
void set_rclone_poll_interval(std::chrono::milliseconds interval);

// Enters the rclone commands and the daemon's stop at exit.
void register_rclone(ModuleSetup& setup);

}  // namespace bm
