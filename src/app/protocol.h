#pragma once
// Launch arguments: switches, bare paths and project links turned into one
// launch request, for the first launch (cli_args) and later ones (cli-args).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_handle.h"
#include "base/json.h"

namespace bm {

struct LaunchRequest {
  std::optional<std::string> left;
  std::optional<std::string> leftCursor;
  std::optional<std::string> right;
  std::optional<std::string> rightCursor;
  std::optional<std::string> active;  // "L" or "R"
  bool byActive = false;
  bool asTab = false;
  std::optional<std::string> view;
  std::optional<std::string> theme;  // "light", "system" or "dark"
  std::optional<std::string> project;
  bool any = false;
};

bm::Json launch_request_json(const LaunchRequest& request);
std::string serialize_launch_request(const LaunchRequest& request);

// `argv` starts with the program path, which is skipped. Arguments that are
// not valid UTF-8 are read with U+FFFD in place of the bad bytes.
LaunchRequest parse_launch_args(const std::vector<std::string>& argv, const std::string& cwd);
std::string resolve_launch_path(std::string_view value, std::string_view cwd);
// When `path` names an existing regular file (links followed), it becomes
// the file's folder and `cursor` the file's name.
void split_file_cursor(std::optional<std::string>& path, std::optional<std::string>& cursor);

// Keeps the first launch's arguments for cli_args. Without it the process's
// own argument vector (/proc/self/cmdline) is read.
void set_launch_args(int argc, char** argv);
// The request of the first launch.
LaunchRequest own_launch_request();

// A later launch: `raise_main` brings the window main to the front (false
// when there is none: then nothing happens), then cli-args is emitted with
// the request when it asks for anything. Without `raise_main` (a handle
// without windows) only the event is sent.
void emit_second_launch(AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd,
                        std::function<bool()> raise_main = {});

}  // namespace bm
