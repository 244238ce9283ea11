/*
 * Works out the version-control marks of one folder and writes them as JSON. panel_status asks git
 * first and turns to the svn database when git gives nothing. Both routes make a changed path
 * relative to the folder, cut it to its first component and pass it to mark, so a change deep in a
 * subfolder shows on the direct child that holds it. Where several changes meet on one child,
 * code_priority decides which code stays.
 */
#include "vcs/git_status.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/path_codec.h"
#include "base/json.h"
#include "base/os_error.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_overview.h"
#include "vcs/vcsops_runner.h"
#include "vcs/vcsops_text.h"

namespace bm::vcs {

namespace {

// Keeps the strongest code for a name: "M" followed by "D" becomes "D" (3 < 5), and a later "U"
// (2) changes nothing. Ignored items get an entry but do not make the folder dirty.
void mark(GitStatus& status, const std::string& name, const std::string& code) {
  if (code != "I") status.dirty = true;
  auto it = status.entries.find(name);
  if (it == status.entries.end()) {
    if (code_priority(code) > 0) status.entries.emplace(name, code);
  } else if (code_priority(it->second) < code_priority(code)) {
    it->second = code;
  }
}

std::string first_component(std::string_view p) { return std::string(p.substr(0, p.find('/'))); }

std::string git_branch(const std::string& path) {
  // git prints the bare word HEAD when no branch is checked out, so that answer falls through to
  // the short hash in parentheses.
  std::string head = utf8_lossy(trimmed(git_command(path, {"rev-parse", "--abbrev-ref", "HEAD"}).value_or("")));
  if (!head.empty() && head != "HEAD") return head;
  auto hash = git_command(path, {"rev-parse", "--short", "HEAD"});
  return hash ? "(" + trimmed(*hash) + ")" : "(detached)";
}

std::optional<GitStatus> git_attempt(const std::string& path) {
  std::string root = trimmed(git_command(path, {"rev-parse", "--show-toplevel"}).value_or(""));
  if (root.empty()) return std::nullopt;
  GitStatus status;
  status.vcs = "git";
  status.branch = git_branch(path);
  status.repo_root = root;
  const std::string rel = folder_under_root(root, path);
  auto output = git_command(path, {"status", "--porcelain", "-z", "--ignored=matching", "--", "."});
  if (!output) return std::nullopt;
  std::string_view text = *output;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\0', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view record = text.substr(pos, end - pos);
    pos = end + 1;
    // A record is two status letters, a blank and the path, so anything shorter has no path to
    // read.
    if (record.size() < 3) continue;
    char x = record[0], y = record[1];
    if (x == 'C' || x == 'R' || y == 'C' || y == 'R') {
      // The source path of a rename or copy follows as its own field.
      size_t next = text.find('\0', pos);
      pos = next == std::string_view::npos ? text.size() : next + 1;
    }
    std::string_view p = record.substr(3);
    if (!rel.empty()) {
      // Porcelain paths start at the repository root. With rel "src", "src/lib/a.c" becomes
      // "lib/a.c" and is marked as "lib"; the '/' test keeps "src2/a.c" out.
      if (p.size() <= rel.size() || p[rel.size()] != '/' || !starts_with_ignore_ascii_case(p, rel)) continue;
      p.remove_prefix(rel.size() + 1);
    }
    if (p.empty() || p.front() == '/') continue;
    mark(status, first_component(p), change_code(x, y));
  }
  return status;
}

std::optional<GitStatus> svn_attempt(const std::string& path) {
  auto wc = svn_wc_status(path);
  if (!wc) return std::nullopt;
  GitStatus status;
  status.vcs = "svn";
  for (const auto& entry : wc->entries) {
    std::string_view p = entry.path;
    // Entry paths are relative to the working copy root, so the folder and its slash are cut off;
    // min keeps the cut within the string.
    if (!wc->rel.empty()) p.remove_prefix(std::min(p.size(), wc->rel.size() + 1));
    mark(status, first_component(p), entry.code);
  }
  status.branch = svn_branch_name(wc->repos_path) + " · r" + std::to_string(wc->revision);
  status.repo_root = wc->root.string();
  return status;
}

}  // namespace

std::string change_code(char x, char y) {
  if (x == '.') x = ' ';
  if (y == '.') y = ' ';
  if (x == '!') return "I";
  if (x == '?') return "U";
  if (x == 'U' || y == 'U') return "C";
  // Both sides deleting or both adding (DD, AA) is an unmerged state in git, hence "C" like the U
  // letters.
  if (x == 'D') return y == 'D' ? "C" : "D";
  if (x == 'A') return y == 'A' ? "C" : "A";
  // The index letter wins; the work tree letter counts only when the index one is blank.
  char s = x == ' ' ? y : x;
  if (s == 'D') return "D";
  if (s == 'A') return "A";
  return "M";
}

int code_priority(std::string_view code) {
  if (code == "C") return 6;
  if (code == "D") return 5;
  if (code == "A") return 4;
  if (code == "M") return 3;
  if (code == "U") return 2;
  if (code == "I") return 1;
  return 0;
}

std::string folder_under_root(std::string_view root, std::string_view folder) {
  std::string r = normalise_slashes(root);
  std::string p = normalise_slashes(folder);
  if (equals_ignore_ascii_case(r, p)) return {};
  // The closing slash stops "/repo" from matching "/repository".
  std::string prefix = lower_full(r) + "/";
  std::string lower_p = lower_full(p);
  if (lower_p.size() >= prefix.size() && lower_p.compare(0, prefix.size(), prefix) == 0 &&
      prefix.size() <= p.size()) {
    return p.substr(prefix.size());
  }
  return {};
}

std::optional<GitStatus> panel_status(const std::string& path) {
  if (has_nul(path)) return std::nullopt;
  if (auto git = git_attempt(path)) return git;
  return svn_attempt(path);
}

std::string git_status_json(const std::optional<GitStatus>& status) {
  if (!status) return "null";
  Json entries = Json::object();
  for (auto& [name, code] : status->entries) entries[encode_path(name)] = code;
  Json out = {{"vcs", status->vcs},
              {"branch", status->branch},
              {"repoRoot", encode_path(status->repo_root)},
              {"dirty", status->dirty},
              {"entries", std::move(entries)}};
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace bm::vcs
