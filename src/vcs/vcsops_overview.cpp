/*
 * Builds a single picture of a git or svn working copy, its branch, changes and distance from the
 * server, and turns it into JSON. vcs_overview finds the repository and passes its root to one of
 * two readers: the git one parses the output of git status, the svn one takes its entries from the
 * working-copy database. With fetch set the reader also asks the server, and a failure there is
 * stored in the result while the local part is still returned. The git reader, detect_operation
 * and check_clean_tree also guard commands that rewrite a working copy, such as restore_to.
 */
#include "vcs/vcsops_overview.h"

#include <sys/stat.h>

#include <charconv>

#include "base/utf8.h"
#include "base/path_codec.h"
#include "vcs/git_status.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"
#include "vcs/vcsops_tortoise.h"

namespace bm::vcs {

namespace fs = std::filesystem;

namespace {

const char kUnreadableWc[] = "작업 사본(.svn/wc.db)을 읽지 못했어요. 다른 프로그램이 쓰는 중일 수 있어요.";
// Caps the list of unpushed commits. Without an upstream `ahead` is the size of that list, so it
// then stops at 500 as well.
constexpr int kMaxUnpushed = 500;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The piece split at its first `spaces` blanks; fewer fields when it has fewer.
std::vector<std::string_view> fields(std::string_view piece, size_t spaces) {
  // The last field keeps its blanks, which is how file names with blanks survive: "1 .M my file"
  // split at 2 blanks gives "1", ".M" and "my file". Callers must check the size before indexing.
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (out.size() < spaces) {
    size_t blank = piece.find(' ', pos);
    if (blank == std::string_view::npos) break;
    out.push_back(piece.substr(pos, blank - pos));
    pos = blank + 1;
  }
  out.push_back(piece.substr(pos));
  return out;
}

std::vector<std::string> non_blank_lines(std::string_view text) {
  std::vector<std::string> out;
  for (auto line : split_lines(text)) {
    std::string t = trimmed(line);
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

Result<VcsOverview> read_svn_overview(const fs::path& root, bool fetch) {
  auto wc = svn_wc_status(root.string());
  if (!wc) return Error::msg(kUnreadableWc);
  VcsOverview o;
  o.vcs = "svn";
  o.root = root.string();
  for (auto& e : wc->entries) {
    // Ignored entries are left out, so they are neither shown nor counted as changes.
    if (e.code != "I") o.changes.push_back({e.path, e.code, std::nullopt});
  }
  // The program is needed for the server query alone. Without it the changes and revision still
  // come from the database, and `tool` tells the caller that it is absent.
  auto program = find_svn_exe();
  o.tool = program.has_value();
  if (program && fetch) {
    auto info = run_tool(*program, {"info", "-r", "HEAD", "--show-item", "revision", "--non-interactive",
                                    svn_target(root)},
                         root, kServerQueryTimeout);
    // Folds two kinds of failure into one: svn could not be run, or it ran and reported an error.
    Result<std::string> head = info.ok() ? check_tool_output(info.value()) : Result<std::string>(info.error());
    if (!head.ok()) {
      o.remote_error = head.message();
    } else {
      o.remote_checked = true;
      // Text that is not a number becomes 0, which is not above a real revision, so `behind` keeps
      // its starting value.
      int64_t newest = parse_i64(trimmed(head.value())).value_or(0);
      if (newest > wc->revision) {
        // At revision 10 with the server at 13 this asks for 11:HEAD, the revisions not received
        // yet. Without the test above, an up-to-date copy would ask for a start beyond HEAD.
        auto log = run_tool(*program,
                            {"log", "-q", "-r", std::to_string(wc->revision + 1) + ":HEAD", "--non-interactive",
                             svn_target(root)},
                            root, kServerQueryTimeout);
        if (log.ok()) {
          auto text = check_tool_output(log.value());
          if (text.ok()) o.behind = count_svn_log_entries(text.value());
        }
      }
    }
  }
  // A repository path of "proj/branches/x/src" at revision 42 gives "x · r42".
  o.branch = svn_branch_name(wc->repos_path) + " · r" + std::to_string(wc->revision);
  o.tortoise = find_tortoiseproc().has_value();
  // An svn working copy is tied to its server by design, so both flags are fixed.
  o.has_remote = true;
  o.has_upstream = true;
  return o;
}

}  // namespace

std::optional<int64_t> parse_i64(std::string_view text) {
  // from_chars takes a leading minus but no plus, so one plus is removed by hand. The second test
  // keeps "+-5" from passing as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" and "5 " give nothing, and so does a number too large
  // for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Json to_json(const VcsChange& change) {
  // Paths leave as encoded text, the form changes_arg decodes again when the page sends a change
  // back.
  return Json{{"path", encode_path(change.path)},
              {"code", change.code},
              {"orig", change.orig ? Json(encode_path(*change.orig)) : Json(nullptr)}};
}

Json to_json(const VcsOverview& o) {
  Json changes = Json::array();
  for (auto& c : o.changes) changes.push_back(to_json(c));
  return Json{{"vcs", o.vcs},
              {"root", encode_path(o.root)},
              {"branch", o.branch},
              {"hasRemote", o.has_remote},
              {"hasUpstream", o.has_upstream},
              {"ahead", o.ahead},
              {"behind", o.behind},
              {"remoteChecked", o.remote_checked},
              {"remoteError", o.remote_error ? Json(*o.remote_error) : Json(nullptr)},
              {"changes", std::move(changes)},
              {"operation", o.operation ? Json(*o.operation) : Json(nullptr)},
              {"unpushed", o.unpushed},
              {"tool", o.tool},
              {"tortoise", o.tortoise}};
}

// Walks the NUL-separated records of `git status --porcelain=v2 -z`. Lines starting with '#'
// describe the branch, and the other records become one change each. Unknown or too short records
// are skipped, so one of them does not cost the rest.
GitStatusRecords parse_status_v2(std::string_view output) {
  GitStatusRecords r;
  size_t pos = 0;
  auto next_piece = [&]() -> std::optional<std::string_view> {
    if (pos >= output.size()) return std::nullopt;
    size_t end = output.find('\0', pos);
    // A last piece without its NUL runs to the end of the output; `pos` then lies past the end and
    // the next call returns nothing.
    if (end == std::string_view::npos) end = output.size();
    std::string_view piece = output.substr(pos, end - pos);
    pos = end + 1;
    return piece;
  };
  while (auto piece_opt = next_piece()) {
    std::string_view piece = *piece_opt;
    // Also covers empty pieces, for which front() below would be undefined.
    if (piece.size() < 2) continue;
    if (starts_with(piece, "# branch.head ")) {
      r.branch = std::string(piece.substr(14));
    } else if (starts_with(piece, "# branch.upstream ")) {
      r.has_upstream = true;
    } else if (starts_with(piece, "# branch.ab ")) {
      // For "# branch.ab +2 -3" the rest is "+2 -3". Each sign picks the counter and is cut off,
      // so ahead is 2 and behind is 3, both positive.
      std::string_view rest = piece.substr(12);
      size_t p = 0;
      while (p < rest.size()) {
        size_t blank = rest.find_first_of(" \t", p);
        if (blank == std::string_view::npos) blank = rest.size();
        std::string_view word = rest.substr(p, blank - p);
        if (starts_with(word, "+")) r.ahead = parse_i64(word.substr(1)).value_or(0);
        else if (starts_with(word, "-")) r.behind = parse_i64(word.substr(1)).value_or(0);
        p = blank + 1;
      }
    } else if (piece.front() == '#') {
      continue;
    } else if (starts_with(piece, "1 ")) {
      // Eight fields come before the name, so the name is f[8] with its blanks intact. f[1] is the
      // pair of index and working-tree letters.
      auto f = fields(piece, 8);
      if (f.size() < 9 || f[1].size() < 2) continue;
      r.changes.push_back({std::string(f[8]), change_code(f[1][0], f[1][1]), std::nullopt});
    } else if (starts_with(piece, "2 ")) {
      auto f = fields(piece, 9);
      // A rename's old name follows as a piece of its own. It is taken even if the record then
      // proves too short, or the loop would read that name as a record.
      auto orig = next_piece();
      if (f.size() < 10) continue;
      r.changes.push_back({std::string(f[9]), "R", orig ? std::optional<std::string>(*orig) : std::nullopt});
    } else if (starts_with(piece, "u ")) {
      // An unmerged record carries three stages of modes and hashes, which puts the name at f[10].
      auto f = fields(piece, 10);
      if (f.size() < 11) continue;
      r.changes.push_back({std::string(f[10]), "C", std::nullopt});
    } else if (starts_with(piece, "? ")) {
      r.changes.push_back({std::string(piece.substr(2)), "U", std::nullopt});
    }
  }
  return r;
}

// Only a failing git status makes this return an error; a failed fetch, list of remotes or
// unpushed count just leaves its part of the result empty.
Result<VcsOverview> read_git_overview(const fs::path& root, bool fetch) {
  VcsOverview o;
  o.vcs = "git";
  auto remotes = run_git(root, {"remote"}, kLocalTimeout);
  o.has_remote = remotes.ok() && !non_blank_lines(remotes.value()).empty();
  bool fetched = false;
  if (o.has_remote && fetch) {
    // Runs before git status, so the ahead and behind counts are measured against what was just
    // fetched.
    auto f = run_git(root, {"fetch", "--prune", "--quiet"}, kServerQueryTimeout);
    if (f.ok()) fetched = true;
    else o.remote_error = f.message();
  }
  // Raw bytes: -z prints names unquoted, and a name is not text to decode.
  auto status = run_tool_raw(git_program(), {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all"},
                             root, kLocalTimeout);
  if (!status.ok()) return status.error();
  if (!status.value().success) return check_tool_output(decoded(status.value())).error();
  auto records = parse_status_v2(status.value().out);
  // The branch name is text to show, so it is made valid UTF-8; the paths in `records` stay raw
  // bytes, because they must still match the files on disk.
  records.branch = utf8_lossy(records.branch);
  o.branch = records.branch;
  // With no branch checked out, the short commit hash in brackets stands in for the name, such as
  // "(1a2b3c4)".
  if (o.branch.empty() || o.branch == "(detached)") {
    auto short_hash = run_git(root, {"rev-parse", "--short", "HEAD"}, kLocalTimeout);
    o.branch = short_hash.ok() ? "(" + trimmed(short_hash.value()) + ")" : "";
  }
  o.has_upstream = records.has_upstream;
  o.ahead = records.ahead;
  o.behind = records.behind;
  o.changes = std::move(records.changes);
  // Stays empty without an upstream and a remote, as there is nothing to compare with. With a
  // remote alone, the commits that no remote-tracking branch holds are listed instead.
  std::optional<Result<std::string>> unpushed;
  const std::string max_count = "--max-count=" + std::to_string(kMaxUnpushed);
  if (o.has_upstream) unpushed = run_git(root, {"rev-list", max_count, "@{u}..HEAD"}, kLocalTimeout);
  else if (o.has_remote) unpushed = run_git(root, {"rev-list", max_count, "HEAD", "--not", "--remotes"}, kLocalTimeout);
  if (unpushed && unpushed->ok()) o.unpushed = non_blank_lines(unpushed->value());
  // Git prints no ahead and behind line without an upstream, so the list supplies the count.
  if (!o.has_upstream) o.ahead = static_cast<int64_t>(o.unpushed.size());
  o.root = root.string();
  o.operation = detect_operation(root);
  o.tool = true;
  o.tortoise = false;
  // After a requested fetch, only its success counts. Without one, a known upstream is enough, and
  // the counts then rest on the last fetch.
  o.remote_checked = fetched || (!fetch && o.has_upstream);
  return o;
}

Result<VcsOverview> vcs_overview(const std::string& path, bool fetch) {
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (repo.value().is_git()) return read_git_overview(repo.value().root, fetch);
  return read_svn_overview(repo.value().root, fetch);
}

std::optional<std::string> detect_operation(const fs::path& folder) {
  // Git is asked for its folder because .git can be a plain file, as in a linked worktree, with
  // the markers kept elsewhere.
  auto run = run_tool(git_program(), {"rev-parse", "--absolute-git-dir"}, folder, kLocalTimeout);
  if (!run.ok() || !run.value().success) return std::nullopt;
  fs::path git_dir = trimmed(run.value().out);
  // The order decides when several markers exist. A stopped rebase can also leave
  // CHERRY_PICK_HEAD, so the rebase folders are tried first.
  const std::pair<const char*, const char*> markers[] = {{"rebase-merge", "rebase"},
                                                         {"rebase-apply", "rebase"},
                                                         {"MERGE_HEAD", "merge"},
                                                         {"CHERRY_PICK_HEAD", "cherry-pick"},
                                                         {"REVERT_HEAD", "revert"}};
  for (auto& [file, name] : markers) {
    struct stat st;
    if (::stat((git_dir / file).c_str(), &st) == 0) return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> check_clean_tree(const std::vector<VcsChange>& changes) {
  // Two passes, so a conflict is reported even when an ordinary change comes earlier in the list.
  // Untracked files ("U") do not refuse.
  for (auto& c : changes) {
    if (c.code == "C") return "충돌난 파일을 먼저 골라 주세요.";
  }
  for (auto& c : changes) {
    if (c.code != "U") return "바뀐 파일이 있어요. 먼저 저장하거나 되돌린 다음 다시 해 주세요 — 안 그러면 그 변경이 덮어써져요.";
  }
  return std::nullopt;
}

std::string svn_branch_name(std::string_view repos_path) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= repos_path.size()) {
    size_t slash = repos_path.find('/', pos);
    if (slash == std::string_view::npos) slash = repos_path.size();
    // Empty pieces from leading, trailing or doubled slashes are dropped, so "/trunk/" and "trunk"
    // give the same parts.
    if (slash > pos) parts.push_back(repos_path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  if (parts.empty()) return "/";
  // The first match from the left wins. "tags/v1/src" gives "tag: v1"; "proj/docs" matches nothing
  // and gives its last part, "docs"; a final "branches" with no name after it gives "branches".
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "trunk") return "trunk";
    if (parts[i] == "branches" && i + 1 < parts.size()) return std::string(parts[i + 1]);
    if (parts[i] == "tags" && i + 1 < parts.size()) return "tag: " + std::string(parts[i + 1]);
  }
  return std::string(parts.back());
}

int64_t count_svn_log_entries(std::string_view text) {
  int64_t count = 0;
  for (auto line : split_lines(text)) {
    // An entry line looks like "r123 | ...". The digit test passes over the dashed separators and
    // other words beginning with 'r', and since the log is asked for with -q, no message text can
    // be miscounted.
    if (line.size() >= 2 && line[0] == 'r' && line[1] >= '0' && line[1] <= '9') ++count;
  }
  return count;
}

}  // namespace bm::vcs
