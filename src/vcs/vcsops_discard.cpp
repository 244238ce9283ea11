// Discard the local changes of chosen files; what is thrown away goes to the
// Trash first, so nothing is lost for good.
#include <gio/gio.h>
#include <sys/stat.h>

#include "base/utf8.h"
#include "vcs/vcsops_actions.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace fs = std::filesystem;

namespace {

const char kConflictRefusal[] = "충돌난 파일은 '내 것 쓰기 / 서버 것 쓰기'로 골라 주세요.";

const char kOutsideRefusal[] = "작업 사본 밖의 파일은 되돌릴 수 없어요.";

// The file's folder lies inside the working copy (no "..", no link out), so
// a name sent by the page can never send an outside file to the Trash.
bool inside_root(const fs::path& root, const fs::path& full) {
  for (const auto& part : full.lexically_relative(root)) {
    if (part == "..") return false;
  }
  std::error_code ec;
  fs::path real_root = fs::canonical(root, ec);
  if (ec) return false;
  fs::path real_parent = fs::weakly_canonical(full.parent_path(), ec);
  if (ec) return false;
  auto rel = real_parent.lexically_relative(real_root);
  return !rel.empty() && *rel.begin() != "..";
}

// One working file to the freedesktop Trash; a file that is not there (a
// deleted file) needs nothing.
Status trash_worktree_file(const fs::path& root, const std::string& relative) {
  fs::path full = join_repo_path(root, relative);
  if (!inside_root(root, full)) return Error::msg(kOutsideRefusal);
  struct stat st;
  if (::lstat(full.c_str(), &st) != 0) return {};
  GFile* file = g_file_new_for_path(full.c_str());
  GError* error = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (ok) return {};
  std::string text = error != nullptr ? utf8_lossy(error->message) : "unknown error";
  if (error != nullptr) g_error_free(error);
  return Error::msg("휴지통으로 보내지 못했어요: " + text);
}

Status discard_git(const fs::path& root, const VcsChange& change) {
  const std::string& code = change.code;
  if (code == "U") return trash_worktree_file(root, change.path);
  if (code == "C") return Error::msg(kConflictRefusal);
  if (auto trashed = trash_worktree_file(root, change.path); !trashed.ok()) return trashed;
  // Literal pathspecs (the runner's environment) and "--" keep every name a name.
  if (code == "A" || code == "R") {
    auto removed = run_git(root, {"rm", "--cached", "-q", "--ignore-unmatch", "--", change.path}, kLocalTimeout);
    if (!removed.ok()) return removed.error();
    if (code == "R" && change.orig) {
      auto restored = run_git(root, {"restore", "--source=HEAD", "--staged", "--worktree", "--", *change.orig},
                              kLocalTimeout);
      if (!restored.ok()) return restored.error();
    }
    return {};
  }
  auto restored = run_git(root, {"restore", "--source=HEAD", "--staged", "--worktree", "--", change.path},
                          kLocalTimeout);
  if (!restored.ok()) return restored.error();
  return {};
}

Status discard_svn(const fs::path& root, const VcsChange& change) {
  const std::string& code = change.code;
  if (code == "U") return trash_worktree_file(root, change.path);
  if (code == "C") return Error::msg(kConflictRefusal);
  auto program = require_svn();
  if (!program.ok()) return program.error();
  auto revert = [&]() -> Status {
    auto reverted = run_svn(program.value(), root,
                            {"revert", "--depth", "infinity", "--", svn_target(join_repo_path(root, change.path))},
                            kLocalTimeout);
    if (!reverted.ok()) return reverted.error();
    return {};
  };
  if (code == "A") {
    // Reverted first, so the file is unversioned when it leaves for the Trash.
    if (auto r = revert(); !r.ok()) return r;
    return trash_worktree_file(root, change.path);
  }
  if (auto trashed = trash_worktree_file(root, change.path); !trashed.ok()) return trashed;
  return revert();
}

}  // namespace

Result<std::string> discard_changes(const std::string& path, const std::vector<VcsChange>& files) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  for (const auto& change : files) {
    Status done = repo.value().is_git() ? discard_git(repo.value().root, change)
                                        : discard_svn(repo.value().root, change);
    if (!done.ok()) return done.error();
  }
  return "되돌렸어요 (파일 " + std::to_string(files.size()) + "개). 바뀌었던 파일은 휴지통에 있어요.";
}

}  // namespace bm::vcs
