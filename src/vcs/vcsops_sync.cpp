// Pull (git merge-pull with local edits set aside, svn update) and push.
#include "base/utf8.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_actions.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace fs = std::filesystem;

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The revision named by "At revision N." or "Updated to revision N.".
std::optional<std::string> updated_revision(std::string_view output) {
  // The first matching line decides, without its closing full stops: "Updated to revision 42."
  // gives "42".
  for (auto raw : split_lines(output)) {
    std::string line = trimmed(raw);
    std::string rest;
    if (line.size() >= 12 && starts_with(line, "At revision ")) rest = line.substr(12);
    else if (line.size() >= 20 && starts_with(line, "Updated to revision ")) rest = line.substr(20);
    else continue;
    while (!rest.empty() && rest.back() == '.') rest.pop_back();
    return rest;
  }
  return std::nullopt;
}

Result<std::string> pull_git(const fs::path& root) {
  if (!run_git(root, {"rev-parse", "--abbrev-ref", "@{u}"}, kLocalTimeout).ok()) {
    // The words "no upstream" are there to pick their row in the sentence table, and they also
    // appear under the sentence.
    return Error::msg(friendly_vcs_error("no upstream"));
  }
  auto run = run_tool(git_program(), {"pull", "--no-edit", "--no-rebase", "--autostash"}, root, kTransferTimeout);
  if (!run.ok()) return run.error();
  // A merge that stops on conflicts exits with a failure, so it leaves here as an error whose
  // sentence is picked from git's own text.
  if (!run.value().success) return check_tool_output(run.value()).error();
  // Matches git's English wording, which the fixed locale of run_tool provides.
  if (run.value().out.find("Already up to date") != std::string::npos) return std::string("이미 최신이에요.");
  return std::string("최신으로 받았어요.");
}

Result<std::string> pull_svn(const fs::path& root) {
  auto program = require_svn();
  if (!program.ok()) return program.error();
  auto updated = run_svn(program.value(), root, {"update", "--accept", "postpone", svn_target(root)}, kTransferTimeout);
  if (!updated.ok()) return updated.error();
  const std::string& out = updated.value();
  // svn update can succeed with conflicts postponed, so the output has to be searched. A "C" in
  // the first column marks a file's text and in the second its properties, which is why the lines
  // are not trimmed.
  bool conflict = out.find("Summary of conflicts") != std::string::npos;
  for (auto line : split_lines(out)) {
    conflict = conflict || starts_with(line, "C ") || starts_with(line, " C ");
  }
  // Must precede the revision check: an update with conflicts can name its revision too, and would
  // otherwise be reported as a success.
  if (conflict) return Error::msg(friendly_vcs_error("conflict"));
  if (auto rev = updated_revision(out)) return "최신으로 받았어요 (r" + *rev + ").";
  return std::string("최신으로 받았어요.");
}

}  // namespace

Result<std::string> pull(const std::string& path) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  return repo.value().is_git() ? pull_git(repo.value().root) : pull_svn(repo.value().root);
}

Result<std::string> push(const std::string& path) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (!repo.value().is_git()) return Error::msg("SVN 은 저장하면 바로 서버에 올라가요.");
  const fs::path& root = repo.value().root;
  Result<std::string> pushed = std::string();
  if (run_git(root, {"rev-parse", "--abbrev-ref", "@{u}"}, kLocalTimeout).ok()) {
    pushed = run_git(root, {"push"}, kTransferTimeout);
  } else {
    auto remotes = run_git(root, {"remote"}, kLocalTimeout);
    if (!remotes.ok()) return remotes.error();
    std::vector<std::string> names;
    for (auto line : split_lines(remotes.value())) {
      std::string name = trimmed(line);
      if (!name.empty()) names.push_back(std::move(name));
    }
    if (names.empty()) return Error::msg("연결된 서버(원격)가 없어요.");
    // "origin" wins wherever it stands, else the first name: {"backup", "origin"} gives "origin",
    // {"backup", "mirror"} gives "backup".
    std::string remote = names.front();
    for (auto& n : names) {
      if (n == "origin") remote = n;
    }
    // -u records the upstream, so the next push takes the short branch above and pull_git finds
    // one to merge from. --end-of-options keeps a remote name that begins with '-' a name.
    pushed = run_git(root, {"push", "-u", "--end-of-options", remote, "HEAD"}, kTransferTimeout);
  }
  if (!pushed.ok()) return pushed.error();
  return std::string("서버에 올렸어요.");
}

}  // namespace bm::vcs
