// Leave a git operation that stopped half-way, or settle one conflicted file
// by taking one whole side.
#include "base/utf8.h"
#include "vcs/vcsops_actions.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace {

// During a rebase git's "ours" is the branch being rebased onto, so the
// user's own side is "--theirs" there.
std::string checkout_side(const std::string& side, bool rebasing) {
  if (side == "mine") return rebasing ? "--theirs" : "--ours";
  if (side == "theirs") return rebasing ? "--ours" : "--theirs";
  return "--theirs";
}

}  // namespace

Result<std::string> abort_operation(const std::string& path) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (!repo.value().is_git()) return Error::msg("SVN 은 파일마다 '내 것 쓰기 / 서버 것 쓰기'를 골라 주세요.");
  auto operation = detect_operation(repo.value().root);
  if (!operation) return Error::msg("진행 중인 합치기가 없어요.");
  auto aborted = run_git(repo.value().root, {*operation, "--abort"}, kLocalTimeout);
  if (!aborted.ok()) return aborted.error();
  return std::string("받기 전 상태로 돌아갔어요.");
}

Result<std::string> resolve_conflict(const std::string& path, const std::string& file, const std::string& side) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  const auto& root = repo.value().root;
  if (repo.value().is_git()) {
    bool rebasing = detect_operation(root) == std::optional<std::string>("rebase");
    auto checked_out = run_git(root, {"checkout", checkout_side(side, rebasing), "--", file}, kLocalTimeout);
    if (!checked_out.ok()) return checked_out.error();
    auto added = run_git(root, {"add", "--", file}, kLocalTimeout);
    if (!added.ok()) return added.error();
    return std::string("골랐어요.");
  }
  auto program = require_svn();
  if (!program.ok()) return program.error();
  auto resolved = run_svn(program.value(), root,
                          {"resolve", "--accept", side == "mine" ? "mine-full" : "theirs-full", "--",
                           svn_target(join_repo_path(root, file))},
                          kLocalTimeout);
  if (!resolved.ok()) return resolved.error();
  return std::string("골랐어요.");
}

}  // namespace bm::vcs
