// New branch at a commit, restore to an earlier point, undo the last commit.
#include <unistd.h>

#include "base/utf8.h"
#include "base/path_codec.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_actions.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace fs = std::filesystem;

namespace {

const char kInvalidBranchName[] = "갈래 이름으로 쓸 수 없어요. 띄어쓰기·특수문자 없이 적어 주세요 (예: restore-1).";

// No operation in progress and no changed tracked file in the way.
Status check_git_tree(const fs::path& root) {
  // Asked before the changed files, so a half-done merge is named as the reason instead of the
  // changes it left behind.
  if (detect_operation(root)) return Error::msg("합치기가 진행 중이에요. 먼저 마무리하거나 그만둬 주세요.");
  // No fetch: the check needs local changes only and must not wait for a server. Untracked files
  // pass check_clean_tree, so callers that write files have to look out for them.
  auto overview = read_git_overview(root, false);
  if (!overview.ok()) return overview.error();
  if (auto refusal = check_clean_tree(overview.value().changes)) return Error::msg(*refusal);
  return {};
}

// Goes back by adding a commit on top of HEAD whose content equals the target's, so no history is
// lost. Everything up to read-tree only reads, and a refusal there leaves the working copy as it
// was.
Result<std::string> restore_git(const fs::path& root, const std::string& rev) {
  if (auto checked = check_git_tree(root); !checked.ok()) return checked.error();
  // The revision stays a revision: it can never be read as an option.
  auto target = run_git(root, {"rev-parse", "--verify", "-q", "--end-of-options", rev + "^{commit}"},
                        kLocalTimeout);
  if (!target.ok()) return Error::msg("그 저장 지점을 찾지 못했어요.");
  // The "^{commit}" suffix resolved a tag to its commit, so this hash can be compared with HEAD.
  // Git ends it with a line break, which has to go first.
  const std::string target_hash = trimmed(target.value());
  auto head = run_git(root, {"rev-parse", "HEAD"}, kLocalTimeout);
  if (!head.ok()) return head.error();
  if (trimmed(head.value()) == target_hash) return Error::msg("지금이 바로 그 시점이에요.");

  // run_tool is used because the exit status is the answer here: zero means the target is in
  // HEAD's history. Any other status is taken as a no.
  auto ancestor = run_tool(git_program(), {"merge-base", "--is-ancestor", target_hash, "HEAD"}, root, kLocalTimeout);
  if (!ancestor.ok()) return ancestor.error();
  if (!ancestor.value().success) {
    return Error::msg("지금 갈래의 기록이 아니에요. '이 시점으로 새 갈래 만들기'를 써 주세요.");
  }
  // A zero exit means equal content, which two different commits can have, for example after a
  // change was undone. The commit below would then have nothing to record and fail.
  auto same = run_tool(git_program(), {"diff", "--quiet", "HEAD", target_hash}, root, kLocalTimeout);
  if (!same.ok()) return same.error();
  if (same.value().success) return Error::msg("파일이 이미 그 시점과 똑같아요.");

  // Lists the files the target has and HEAD lacks, the places where an untracked file could be
  // overwritten. --no-renames matters: if a.txt became b.txt since the target, a rename would hide
  // that a.txt is about to be written again.
  auto added = run_tool_raw(git_program(),
                            {"diff", "--name-only", "--no-renames", "--diff-filter=A", "-z", "HEAD", target_hash},
                            root, kLocalTimeout);
  if (!added.ok()) return added.error();
  if (!added.value().success) return check_tool_output(decoded(added.value())).error();
  if (auto blocking = first_existing_entry(root, added.value().out)) {
    return Error::msg("'" + encode_path(*blocking) + "' 자리에 저장 안 한 파일이 있어서 덮어쓰게 돼요. 그 파일을 옮기거나 지운 뒤 다시 해 주세요.");
  }
  // The hash and subject for the message are fetched before the files change, so a failure here
  // leaves nothing to put back.
  auto short_hash = run_git(root, {"rev-parse", "--short", target_hash}, kLocalTimeout);
  if (!short_hash.ok()) return short_hash.error();
  auto subject = run_git(root, {"log", "-1", "--format=%s", target_hash}, kLocalTimeout);
  if (!subject.ok()) return subject.error();
  const std::string quoted_subject = "\"" + trimmed(subject.value()) + "\"";

  // Sets the index and the working files to the target's content but does not move HEAD, so the
  // commit that follows gets the current commit as its parent.
  auto reset = run_git(root, {"read-tree", "-u", "--reset", target_hash}, kLocalTimeout);
  if (!reset.ok()) return reset.error();
  auto message_file =
      write_temp_file("msg", "되돌림: " + quoted_subject + " 시점으로 (" + trimmed(short_hash.value()) + ")");
  if (!message_file.ok()) return message_file.error();
  auto committed = run_git(root, {"commit", "-q", "-F", message_file.value().string()}, kLocalTimeout);
  ::unlink(message_file.value().c_str());
  // A commit can still fail at this point, for example through a hook or a missing identity.
  if (!committed.ok()) {
    // The working files go back to the current commit before the error is told.
    (void)run_git(root, {"read-tree", "-u", "--reset", "HEAD"}, kLocalTimeout);
    return committed.error();
  }
  return quoted_subject + " 시점으로 되돌린 저장 지점을 새로 만들었어요. 그 뒤의 기록도 그대로 남아 있어요.";
}

// Undoes the later revisions in the working files only, through a reverse merge. Nothing is sent
// to the server until the user commits the result.
Result<std::string> restore_svn(const fs::path& root, const std::string& rev) {
  auto program = require_svn();
  if (!program.ok()) return program.error();
  auto requested = parse_svn_revision(rev);
  if (!requested) return Error::msg("그 리비전을 알아보지 못했어요.");
  auto wc = svn_wc_status(root.string());
  if (!wc) return Error::msg("작업 사본을 읽지 못했어요.");
  std::vector<VcsChange> changes;
  for (auto& e : wc->entries) {
    // Ignored files are dropped because check_clean_tree refuses any code other than "U".
    if (e.code != "I") changes.push_back({e.path, e.code, std::nullopt});
  }
  if (auto refusal = check_clean_tree(changes)) return Error::msg(*refusal);
  const int64_t current = wc->revision;
  // After a commit only the committed files move to the new revision. If the copy stands at 10 and
  // one base row at 11, a merge starting from 10 would miss that newer change, so the user has to
  // update first.
  if (auto db = open_wc_db(root); db.ok() && svn_wc_revision(db.value().get()) > current) {
    return Error::msg("방금 올린 파일과 나머지 파일의 시점이 서로 달라요. 먼저 '최신으로 받기'를 한 다음 다시 해 주세요.");
  }
  // From here the requested revision is the smaller one, so the merge range runs backwards:
  // current 12 and requested 9 give 12:9, which undoes 12, 11 and 10.
  if (*requested >= current) return Error::msg("지금이 바로 그 시점이거나 더 뒤의 리비전이에요.");
  // The merge target is a plain working-copy path (svn takes no peg there).
  auto merged = run_svn(program.value(), root,
                        {"merge", "-r", std::to_string(current) + ":" + std::to_string(*requested), "--accept",
                         "postpone", svn_target(root), root.string()},
                        kTransferTimeout);
  if (!merged.ok()) return merged.error();
  // With "--accept postpone" svn can finish successfully and still leave conflicts, so its output
  // has to be searched for them.
  if (merged.value().find("Summary of conflicts") != std::string::npos || svn_output_has_conflict(merged.value())) {
    return Error::msg(friendly_vcs_error("conflict"));
  }
  return "r" + std::to_string(*requested) + " 시점으로 되돌린 내용이 '바뀐 파일'에 올라왔어요. 확인하고 '서버에 올리기'를 누르세요.";
}

}  // namespace

std::optional<int64_t> parse_svn_revision(std::string_view text) {
  while (!text.empty() && text.front() == 'r') text.remove_prefix(1);
  // "r123" and "rr123" both give 123 and "r-5" gives -5, while "r" alone, "R12" and "12a" give
  // nothing.
  return parse_i64(text);
}

Result<std::string> branch_at(const std::string& path, const std::string& rev, const std::string& raw_name) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (!repo.value().is_git()) return Error::msg("SVN 은 갈래를 서버에서 만들어요. TortoiseSVN 의 '브랜치/태그'를 써 주세요.");
  const fs::path& root = repo.value().root;
  const std::string name = trimmed(raw_name);
  if (auto checked = check_git_tree(root); !checked.ok()) return checked.error();
  if (name.empty()) return Error::msg(kInvalidBranchName);
  // Git's own naming rules decide, and they are asked before the name becomes part of a ref or an
  // argument of switch.
  auto format = run_tool(git_program(), {"check-ref-format", "--branch", name}, root, kLocalTimeout);
  if (!format.ok()) return format.error();
  if (!format.value().success) return Error::msg(kInvalidBranchName);
  // Success is the bad case here: the ref resolves, so the name is taken. A failed lookup lets the
  // work go on.
  if (run_git(root, {"rev-parse", "--verify", "-q", "refs/heads/" + name}, kLocalTimeout).ok()) {
    return Error::msg("'" + name + "' 갈래가 이미 있어요. 다른 이름을 적어 주세요.");
  }
  // Creates the branch at `rev` and moves to it in one step. The marker before `rev` keeps a
  // revision that begins with a dash from being read as an option.
  auto switched = run_git(root, {"switch", "-c", name, "--end-of-options", rev}, kLocalTimeout);
  if (!switched.ok()) return switched.error();
  return "'" + name + "' 갈래를 만들어 옮겼어요. 원래 갈래는 그대로 있어요.";
}

Result<std::string> restore_to(const std::string& path, const std::string& rev) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (repo.value().is_git()) return restore_git(repo.value().root, rev);
  return restore_svn(repo.value().root, rev);
}

Result<std::string> undo_commit(const std::string& path) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (!repo.value().is_git()) return Error::msg("SVN 은 저장하면 바로 서버에 올라가서 취소할 수 없어요.");
  const fs::path& root = repo.value().root;
  auto head = run_git(root, {"rev-parse", "HEAD"}, kLocalTimeout);
  if (!head.ok()) return head.error();
  // Looks for the commit in the remote-tracking branches stored locally. No server is asked, so
  // the answer is as fresh as the last fetch or push.
  auto remote = run_git(root, {"branch", "-r", "--contains", trimmed(head.value())}, kLocalTimeout);
  if (remote.ok() && !trimmed(remote.value()).empty()) {
    return Error::msg("이미 서버에 올린 저장 지점이라 취소할 수 없어요.");
  }
  // HEAD~1 does not resolve when the commit has no parent, and then there is nothing to move back
  // to.
  if (!run_git(root, {"rev-parse", "--verify", "-q", "HEAD~1"}, kLocalTimeout).ok()) {
    return Error::msg("첫 저장 지점은 취소할 수 없어요.");
  }
  // --soft moves the branch only. The index and the files stay, so the undone commit's changes
  // show up as staged.
  auto reset = run_git(root, {"reset", "--soft", "HEAD~1"}, kLocalTimeout);
  if (!reset.ok()) return reset.error();
  return std::string("방금 만든 저장 지점을 취소했어요. 바뀐 내용은 그대로 남아 있어요.");
}

}  // namespace bm::vcs
