#pragma once
// The version-control marks of one panel folder: kind, branch, root, whether
// anything below is changed, and one code per direct child that has a change.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bm::vcs {

struct GitStatus {
  std::string vcs;  // "git" or "svn"
  std::string branch;
  std::string repo_root;
  bool dirty = false;
  std::unordered_map<std::string, std::string> entries;  // child name (bytes) -> code
};

// git first, then the svn database; nothing when neither can read the folder.
std::optional<GitStatus> panel_status(const std::string& path);

// Compact JSON, keys in the fixed order.
std::string git_status_json(const std::optional<GitStatus>& status);

// The code of git's two status letters (porcelain v1 or v2; '.' counts as a
// blank), and the priority that decides which code a folder shows.
std::string change_code(char x, char y);
int code_priority(std::string_view code);

// `folder` relative to `root`, ignoring ASCII case and slash style; empty
// when it is the root or lies elsewhere.
std::string folder_under_root(std::string_view root, std::string_view folder);

}  // namespace bm::vcs
