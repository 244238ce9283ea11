#pragma once
// Everything the version-control pane shows about one working copy, and the
// small reads other commands share: the git operation in progress, the
// refusal for changed files, the svn branch name.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/json.h"

namespace bm::vcs {

// One changed file: path relative to the root ('/'), one-letter code, and
// for a git rename or copy the path it came from.
struct VcsChange {
  std::string path;
  std::string code;
  std::optional<std::string> orig;
};

struct VcsOverview {
  std::string vcs;
  std::string root;  // bytes, like the paths of `changes`
  std::string branch;
  bool has_remote = false;
  bool has_upstream = false;
  int64_t ahead = 0;
  int64_t behind = 0;
  bool remote_checked = false;
  std::optional<std::string> remote_error;
  std::vector<VcsChange> changes;
  std::optional<std::string> operation;
  std::vector<std::string> unpushed;
  bool tool = true;
  bool tortoise = false;
};

Json to_json(const VcsChange& change);
Json to_json(const VcsOverview& overview);

// The overview of the working copy holding `path`, after asking the server
// for news when `fetch` is set.
Result<VcsOverview> vcs_overview(const std::string& path, bool fetch);

// `root` is a git working-copy root.
Result<VcsOverview> read_git_overview(const std::filesystem::path& root, bool fetch);

// "rebase", "merge", "cherry-pick", "revert", or nothing.
std::optional<std::string> detect_operation(const std::filesystem::path& folder);

// The refusal when the changes are in the way of overwriting working files
// (untracked files never are), else nothing.
std::optional<std::string> check_clean_tree(const std::vector<VcsChange>& changes);

std::string svn_branch_name(std::string_view repos_path);
int64_t count_svn_log_entries(std::string_view text);

// The parsed "status --porcelain=v2 --branch -z" output (exposed for tests).
struct GitStatusRecords {
  std::string branch;
  bool has_upstream = false;
  int64_t ahead = 0;
  int64_t behind = 0;
  std::vector<VcsChange> changes;
};
GitStatusRecords parse_status_v2(std::string_view output);

// A decimal signed 64-bit number with an optional sign, or nothing.
std::optional<int64_t> parse_i64(std::string_view text);

}  // namespace bm::vcs
