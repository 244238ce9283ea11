#pragma once
// The one place where git and svn run: a fixed environment, both outputs
// drained while the program runs, a time-out, and failed runs turned into a
// Korean sentence followed by the tool's own text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace bm::vcs {

namespace fs = std::filesystem;

// Time-outs of the runs, in whole seconds.
inline constexpr int kProbeTimeout = 10;
inline constexpr int kServerQueryTimeout = 30;
inline constexpr int kLocalTimeout = 60;
inline constexpr int kTransferTimeout = 600;

struct ToolOutput {
  std::string out;  // standard output, decoded
  std::string err;  // standard error, decoded
  bool success = false;
};

// A finished run's outputs as the program wrote them.
struct RawToolOutput {
  std::string out;
  std::string err;
  bool success = false;
};

// Runs `program` (a bare name looked up on the search path, or a full path)
// with exactly `args` in `folder`: stdin from /dev/null, every other
// descriptor closed, a session of its own (no terminal to prompt on), the
// application's environment plus GIT_TERMINAL_PROMPT=0, a UTF-8 "C" locale
// and literal git pathspecs. Errors are final user messages: the program
// could not start, or it ran past `timeout_s` and was killed.
Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args,
                            const fs::path& folder, int timeout_s);
// The same run with its outputs undecoded (names in them are bytes).
Result<RawToolOutput> run_tool_raw(const std::string& program, const std::vector<std::string>& args,
                                   const fs::path& folder, int timeout_s);
ToolOutput decoded(const RawToolOutput& raw);

// A finished run judged: its standard output, or the user message.
Result<std::string> check_tool_output(const ToolOutput& output);

// The user message for a failed run's raw text: a sentence chosen by what
// the text mentions, a blank line, then the text itself (trimmed, with any
// password in a URL masked).
std::string friendly_vcs_error(std::string_view raw);

// `url` credentials in tool text masked: "scheme://user:secret@" loses the
// secret, so messages never show one.
std::string mask_credentials(std::string_view text);

// Output bytes as text: UTF-8 as is, else by byte-order mark (UTF-8,
// UTF-16LE/BE), else EUC-KR; bad sequences become U+FFFD.
std::string decode_tool_output(std::string_view bytes);

Result<std::string> run_git(const fs::path& folder, const std::vector<std::string>& args,
                            int timeout_s);
inline std::string git_program() { return "git"; }

// "--non-interactive" goes in after the svn subcommand.
Result<std::string> run_svn(const std::string& program, const fs::path& folder,
                            std::vector<std::string> args, int timeout_s);

// Read-only git for the panel and the history: "git -C folder args" with the
// application's environment unchanged and no time-out; the standard output
// (raw bytes) on exit status 0, else nothing.
std::optional<std::string> git_command(const std::string& folder,
                                       const std::vector<std::string>& args);

// The svn program, probed once per process ("svn" on the search path, then
// the two Windows install folders when their variables are set).
std::optional<std::string> find_svn_exe();
Result<std::string> require_svn();

// A new file directly in the system temporary folder, named
// "brindlemoss-{tag}-{pid}-{nanoseconds}"; the caller removes it.
Result<fs::path> write_temp_file(std::string_view tag, std::string_view contents);

// A '/'-separated path relative to the working-copy root, joined on
// component by component (empty components skipped).
fs::path join_repo_path(const fs::path& root, std::string_view relative);

// The first non-empty entry of a NUL-separated list whose path under `root`
// exists (following links), or nothing.
std::optional<std::string> first_existing_entry(const fs::path& root, std::string_view list);

// A path handed to svn as a target: an '@' at the end, so an '@' inside the
// name is never read as a peg revision.
std::string svn_target(const fs::path& path);

// Lines of `text` split at '\n', a '\r' before it dropped.
std::vector<std::string_view> split_lines(std::string_view text);

std::string trimmed(std::string_view text);

}  // namespace bm::vcs
