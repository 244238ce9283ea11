/*
 * Turns an argument vector and a working folder into a LaunchRequest, answered as JSON for this
 * process's launch or emitted as "cli-args" for a later one. Arguments are read left to right into
 * a Parsing; then bare arguments fill free sides, paths are resolved and files are split into
 * folder and cursor. Argument text is in encode_path form from read_argument on. The kept argument
 * vector is shared under launch_mutex, and own_launch_request falls back to the system's copy when
 * none was kept.
 */
#include "app/protocol.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "base/path_codec.h"
#include "base/utf8.h"
#include "app/app_replies.h"
#include "shell/switches.h"
#include "base/text_case.h"

namespace bm {
namespace {

constexpr std::string_view kLinkScheme = "brindlemoss:";

// Quotes need not be paired: each end is stripped on its own, so a value with only an opening
// quote loses it too.
std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

// White space, then double quotes, off both ends.
std::string_view trim_value(std::string_view s) { return strip_quotes(trim_space(s)); }


int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '%' + two hex digits gives that byte, '+' a blank; the rest stays.
std::string percent_decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // A digit past the end counts as invalid, so a cut-off "%4" stays as written, while "%41+b"
      // gives "A b".
      int hi = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
      int lo = i + 2 < s.size() ? hex_digit(s[i + 2]) : -1;
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // With the loop's own step this passes all three characters of the escape.
        i += 2;
        continue;
      }
    }
    out.push_back(s[i] == '+' ? ' ' : s[i]);
  }
  return out;
}

// The project named by a link argument, or nullopt when it is no project link.
std::optional<std::string> project_from_link(std::string_view arg) {
  std::string_view t = trim_value(arg);
  if (!starts_with_ignore_ascii_case(t, kLinkScheme)) return std::nullopt;
  std::string_view rest = t.substr(kLinkScheme.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos || lower_ascii(rest.substr(0, slash)) != "project") {
    return std::nullopt;
  }
  // Trailing slashes are removed before decoding, so one written as %2F stays part of the name.
  std::string_view encoded = rest.substr(slash + 1);
  while (!encoded.empty() && encoded.back() == '/') encoded.remove_suffix(1);
  std::string name(trim_space(utf8_lossy(percent_decode(encoded))));
  if (name.empty()) return std::nullopt;
  return name;
}

// State carried between arguments: bare collects those that are neither link, switch nor view, in
// order, and view_pending is set by "/s=l" until a following argument is taken as the view.
struct Parsing {
  LaunchRequest request;
  std::vector<std::string> bare;
  bool view_pending = false;
};

// Takes the switch without its slash and splits at the first '=', so "L=a=b" sets left to "a=b". A
// repeated switch overwrites the earlier one, "/l" without a value clears left, and unknown keys
// are ignored.
void apply_switch(Parsing& p, std::string_view body) {
  size_t eq = body.find('=');
  std::string key = lower_ascii(body.substr(0, eq));
  std::optional<std::string> value;
  if (eq != std::string_view::npos) value = std::string(body.substr(eq + 1));
  LaunchRequest& r = p.request;
  if (key == "l") {
    r.left = value;
  } else if (key == "r") {
    r.right = value;
  } else if (key == "p") {
    // Only a single l or r is accepted, stored in upper case; other values leave the earlier
    // choice standing.
    if (value && value->size() == 1 && (lower_ascii(*value) == "l" || lower_ascii(*value) == "r")) {
      r.active = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>((*value)[0]))));
    }
  } else if (key == "t") {
    r.asTab = true;
  } else if (key == "a") {
    r.byActive = true;
  } else if (key == "m") {
    // A missing value becomes "?", which matches no theme and so clears it, as an unknown number
    // does.
    std::string_view v = value ? trim_space(*value) : std::string_view("?");
    if (v == "0") r.theme = "light";
    else if (v == "1") r.theme = "system";
    else if (v == "2") r.theme = "dark";
    else r.theme.reset();
  } else if (key == "s") {
    if (value && (*value == "l" || *value == "L")) p.view_pending = true;
  } else if (key == "project") {
    std::string_view v = value ? trim_value(*value) : std::string_view();
    if (v.empty()) r.project.reset();
    else r.project = std::string(v);
  }
}

// The order of the tests decides the meaning: link, switch, awaited view, bare argument. Whatever
// starts with a slash is taken as a switch, so an absolute path is given as a switch value, as in
// "/l=/data"; a lone "/" is dropped.
void read_argument(Parsing& p, const std::string& arg) {
  if (auto project = project_from_link(arg)) {
    p.request.project = std::move(project);
    return;
  }
  if (!arg.empty() && arg.front() == '/') {
    if (arg.size() > 1) apply_switch(p, std::string_view(arg).substr(1));
    return;
  }
  if (p.view_pending && !p.request.view) {
    p.request.view = arg;
    p.view_pending = false;
    return;
  }
  p.bare.push_back(arg);
}

std::string current_folder() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string(".") : cwd.string();
}

std::mutex& launch_mutex() {
  static std::mutex m;
  return m;
}
// Empty until set_launch_args has run; read and written only while holding launch_mutex.
std::optional<std::vector<std::string>>& kept_argv() {
  static std::optional<std::vector<std::string>> argv;
  return argv;
}

// The argument vector the system started this process with.
std::vector<std::string> process_argv() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  // The kernel separates the arguments with NUL bytes, so blanks and line breaks inside an
  // argument survive. An unreadable file gives an empty vector, which parses as no arguments.
  for (std::string arg; std::getline(in, arg, '\0');) argv.push_back(arg);
  return argv;
}

}  // namespace

bm::Json launch_request_json(const LaunchRequest& r) {
  // Values are passed by position, so their order must match the LaunchRequest record's fields.
  return write_record<wire::LaunchRequest>(r.left, r.leftCursor, r.right, r.rightCursor, r.active, r.byActive, r.asTab,
                                           r.view, r.theme, r.project, r.any)
      .json;
}

std::string serialize_launch_request(const LaunchRequest& r) { return launch_request_json(r).dump(); }

std::string resolve_launch_path(std::string_view value, std::string_view cwd) {
  std::string v(trim_value(value));
  if (v.empty()) return v;
  if (v.size() == 2 && v[1] == ':') v += '\\';
  // Paths starting with '/' or two backslashes are already absolute and skip the join; "docs"
  // launched from "/home/u" becomes "/home/u/docs".
  if (v.front() == '/' || v.rfind("\\\\", 0) == 0) return v;
  return (std::filesystem::path(std::string(cwd)) / v).string();
}

// An existing "/data/a.txt" becomes path "/data" with cursor "a.txt". Folders, missing files and
// paths that cannot be examined stay whole and leave the cursor untouched.
void split_file_cursor(std::optional<std::string>& path, std::optional<std::string>& cursor) {
  if (!path || path->empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(decode_path(*path), ec)) return;
  std::filesystem::path p(*path);
  if (!p.has_parent_path() || !p.has_filename()) return;
  cursor = p.filename().string();
  path = p.parent_path().string();
}

LaunchRequest parse_launch_args(const std::vector<std::string>& argv, const std::string& cwd) {
  Parsing p;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == kLoopbackSwitch) continue;  // the shell's own switch, not a launch argument
    read_argument(p, encode_path(argv[i]));
  }
  LaunchRequest& r = p.request;
  size_t next_bare = 0;
  // Bare arguments fill only sides no switch has set: "x y" gives left x and right y, while "/l=x
  // y" gives right y. Those left over are ignored.
  if (!r.left && next_bare < p.bare.size()) r.left = p.bare[next_bare++];
  if (!r.right && next_bare < p.bare.size()) r.right = p.bare[next_bare++];
  const std::string folder = encode_path(cwd);
  // Resolving comes before splitting because the file check needs the launch's folder, which for a
  // second launch is not this process's own.
  for (auto* field : {&r.left, &r.right, &r.view}) {
    if (*field) *field = resolve_launch_path(**field, folder);
  }
  split_file_cursor(r.left, r.leftCursor);
  split_file_cursor(r.right, r.rightCursor);
  // Computed last, from the optional fields only: "/t" or "/a" alone leaves it false.
  r.any = r.left || r.right || r.active || r.view || r.theme || r.project;
  return r;
}

void set_launch_args(int argc, char** argv) {
  std::lock_guard lock(launch_mutex());
  kept_argv() = std::vector<std::string>(argv, argv + argc);
}

LaunchRequest own_launch_request() {
  std::optional<std::vector<std::string>> argv;
  {
    std::lock_guard lock(launch_mutex());
    // Copied under the lock so that parsing, which touches the file system, runs without it.
    argv = kept_argv();
  }
  return parse_launch_args(argv ? *argv : process_argv(), current_folder());
}

void emit_second_launch(AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd,
                        std::function<bool()> raise_main) {
  LaunchRequest request = parse_launch_args(argv, cwd);
  if (!raise_main) {  // a handle without windows (tests): only the event
    if (request.any) app.emit("cli-args", launch_request_json(request));
    return;
  }
  // Windows are touched on the main thread only.
  app.run_on_main([&app, raise_main = std::move(raise_main), request = std::move(request)] {
    // The event follows a successful raise: when raise_main answers false the request is dropped,
    // and a launch without arguments only raises the window.
    if (!raise_main()) return;
    if (request.any) app.emit("cli-args", launch_request_json(request));
  });
}

}  // namespace bm
