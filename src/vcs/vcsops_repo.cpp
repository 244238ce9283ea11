/*
 * Finds which working copy owns a folder and stores a git identity in it. The lookup asks git
 * first and climbs the parents for an svn database only when git gives no root; the identity
 * setter starts from that lookup and runs git config at the root found.
 */
#include "vcs/vcsops_repo.h"

#include <sys/stat.h>

#include "base/utf8.h"
#include "base/os_error.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace fs = std::filesystem;

std::optional<fs::path> find_svn_root(const fs::path& folder) {
  if (has_nul(folder.string())) return std::nullopt;
  fs::path candidate = folder;
  while (true) {
    struct stat st;
    if (::stat((candidate / ".svn" / "wc.db").c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    fs::path parent = candidate.parent_path();
    // "/" is its own parent, and a relative path such as "a/b" climbs to an empty one, so either
    // test ends the loop.
    if (parent.empty() || parent == candidate) return std::nullopt;
    candidate = parent;
  }
}

Result<RepoKind> detect_repo(const std::string& folder) {
  if (has_nul(folder)) return Error::msg(kNotWorkingCopy);
  auto run = run_tool(git_program(), {"rev-parse", "--show-toplevel"}, folder, kLocalTimeout);
  // A git that cannot start, times out or fails is no error here; the svn search still gets its
  // turn.
  if (run.ok() && run.value().success) {
    std::string root = trimmed(run.value().out);
    if (!root.empty()) return RepoKind{RepoKind::Kind::Git, root};
  }
  if (auto root = find_svn_root(folder)) return RepoKind{RepoKind::Kind::Svn, *root};
  return Error::msg(kNotWorkingCopy);
}

Result<std::string> set_identity(const std::string& folder, const std::string& name,
                                 const std::string& email) {
  auto repo = detect_repo(folder);
  if (!repo.ok()) return repo.error();
  if (!repo.value().is_git()) return std::string();
  const fs::path& root = repo.value().root;
  // "--" keeps a value that begins with '-' a value.
  auto set_name = run_git(root, {"config", "--", "user.name", trimmed(name)}, kLocalTimeout);
  if (!set_name.ok()) return set_name.error();
  auto set_email = run_git(root, {"config", "--", "user.email", trimmed(email)}, kLocalTimeout);
  if (!set_email.ok()) return set_email.error();
  return std::string("이름과 메일을 넣었어요.");
}

}  // namespace bm::vcs
