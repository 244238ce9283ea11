// Commit chosen files with the user's message: git through a NUL-separated
// pathspec file, svn after scheduling new and vanished files.
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>
#include <unordered_set>

#include "base/utf8.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_actions.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace fs = std::filesystem;

namespace {

// The number of targets given to one svn call, which keeps each command line short.
constexpr size_t kSvnBatch = 40;
// A limit on the summed length of the commit targets in bytes, not on their number. A commit
// cannot be split into batches like add and rm, because each call would make its own revision.
constexpr size_t kMaxTargetMeasure = 28000;

std::string count_text(const std::vector<std::string>& files) { return std::to_string(files.size()); }

// Every name is ended by a NUL, the last one included. A file name can hold blanks, quotes or line
// breaks but no NUL, so --pathspec-file-nul reads each name back exactly.
std::string nul_separated(const std::vector<std::string>& files) {
  std::string joined;
  for (const auto& f : files) {
    joined += f;
    joined += '\0';
  }
  return joined;
}

// Pathspec files of the chosen files: those in the working tree, and those
// gone from it. A file gone whose removal is staged already (a rename or a
// deletion made with git) is only in HEAD, and `git add` refuses a pathspec
// that matches nothing; `git rm --cached --ignore-unmatch` stages any removal
// still to stage and passes over the rest, and the commit's own pathspec
// still takes the file from HEAD.
struct PathspecFiles {
  // The destructor deletes the files in `made`, so a copy would delete them while the other
  // object's paths are still in use. Copying is therefore ruled out, and functions take the object
  // by reference.
  PathspecFiles() = default;
  PathspecFiles(const PathspecFiles&) = delete;
  PathspecFiles& operator=(const PathspecFiles&) = delete;
  std::vector<fs::path> made;
  // Runs on every way out of commit_git, early error returns included, so no temporary file
  // outlives the commit.
  ~PathspecFiles() {
    for (auto& f : made) ::unlink(f.c_str());
  }
  // Returns the path as text, ready to be a git argument. The file is entered in `made` before the
  // path is handed out; a failed write enters nothing.
  Result<std::string> write(const std::string& stem, const std::string& content) {
    auto file = write_temp_file(stem, content);
    if (!file.ok()) return file.error();
    made.push_back(file.value());
    return file.value().string();
  }
};

Status stage_chosen(const fs::path& root, const std::vector<std::string>& files, PathspecFiles& specs) {
  std::vector<std::string> present, gone;
  for (const auto& f : files) {
    // lstat looks at the name itself, so a symbolic link whose target is missing still counts as
    // present and is added, not staged as a removal.
    struct stat st;
    (::lstat(join_repo_path(root, f).c_str(), &st) == 0 ? present : gone).push_back(f);
  }
  // Each group is skipped when empty, so git is never run with an empty pathspec file.
  if (!present.empty()) {
    auto spec = specs.write("paths", nul_separated(present));
    if (!spec.ok()) return spec.error();
    auto added = run_git(root, {"add", "-A", "--pathspec-from-file", spec.value(), "--pathspec-file-nul"}, kLocalTimeout);
    if (!added.ok()) return added.error();
  }
  if (!gone.empty()) {
    auto spec = specs.write("paths", nul_separated(gone));
    if (!spec.ok()) return spec.error();
    // --cached touches the index only. -r lets a vanished name that was a folder match the entries
    // below it.
    auto removed = run_git(root, {"rm", "-r", "-q", "-f", "--cached", "--ignore-unmatch", "--pathspec-from-file",
                                  spec.value(), "--pathspec-file-nul"},
                           kLocalTimeout);
    if (!removed.ok()) return removed.error();
  }
  return {};
}

Result<std::string> commit_git(const fs::path& root, const std::vector<std::string>& files,
                               const std::string& message) {
  // Declared before everything else, because git reads these files by path and they must exist
  // until the commit has run.
  PathspecFiles specs;
  auto paths_arg = specs.write("paths", nul_separated(files));
  if (!paths_arg.ok()) return paths_arg.error();
  auto message_arg = specs.write("msg", message);
  if (!message_arg.ok()) return message_arg.error();
  if (auto staged = stage_chosen(root, files, specs); !staged.ok()) return staged.error();
  Result<std::string> committed = std::string();
  // Git refuses a commit limited to certain paths while a merge is in progress. This branch
  // therefore commits the whole index, where stage_chosen has just put the chosen files.
  if (detect_operation(root) == std::optional<std::string>("merge")) {
    // A merge is committed whole.
    committed = run_git(root, {"commit", "-F", message_arg.value()}, kLocalTimeout);
  } else {
    // With a pathspec, git commits the chosen files alone; whatever else was staged earlier stays
    // staged and out of this commit.
    committed = run_git(root, {"commit", "-F", message_arg.value(), "--pathspec-from-file", paths_arg.value(),
                               "--pathspec-file-nul"},
                        kLocalTimeout);
  }
  if (!committed.ok()) return committed.error();
  return "저장 지점을 만들었어요 (파일 " + count_text(files) + "개).";
}

// Runs `head` followed by up to kSvnBatch targets, again and again until all are done. An empty
// list runs nothing. The first failure ends the loop, and the batches before it stay applied.
Status run_svn_batches(const std::string& program, const fs::path& root, const std::vector<std::string>& head,
                       const std::vector<std::string>& targets) {
  for (size_t start = 0; start < targets.size(); start += kSvnBatch) {
    std::vector<std::string> args = head;
    // With 85 targets the ranges are 0 to 40, 40 to 80 and 80 to 85.
    size_t end = std::min(targets.size(), start + kSvnBatch);
    args.insert(args.end(), targets.begin() + static_cast<long>(start), targets.begin() + static_cast<long>(end));
    auto ran = run_svn(program, root, args, kLocalTimeout);
    if (!ran.ok()) return ran.error();
  }
  return {};
}

// The explicit commit targets: each chosen file with the parent folders the
// repository does not have yet, deepest parent first.
std::vector<std::string> explicit_targets(const fs::path& root, const std::vector<std::string>& files,
                                          const std::unordered_set<std::string>& known) {
  std::vector<std::string> targets;
  // Two files in the same new folder share their parents; the set keeps each path to one mention,
  // in the order first met.
  std::unordered_set<std::string> added;
  auto add = [&](const std::string& relative) {
    if (added.insert(relative).second) targets.push_back(svn_target(join_repo_path(root, relative)));
  };
  for (const auto& file : files) {
    std::vector<size_t> slashes;
    for (size_t i = 0; i < file.size(); ++i) {
      if (file[i] == '/') slashes.push_back(i);
    }
    // For "a/b/c.txt" the slashes are at 1 and 3, so the parents are tried as "a/b", then "a". If
    // only "a" is known, the targets are "a/b" and "a/b/c.txt".
    for (auto it = slashes.rbegin(); it != slashes.rend(); ++it) {
      std::string parent = file.substr(0, *it);
      // Svn refuses to commit a file whose newly added parent folder is not part of the same
      // commit, so such a parent has to be named too.
      if (!known.count(parent)) add(parent);
    }
    add(file);
  }
  return targets;
}

Result<std::string> commit_svn(const fs::path& root, const std::vector<std::string>& files,
                               const std::string& message) {
  auto program = require_svn();
  if (!program.ok()) return program.error();
  auto wc = svn_wc_status(root.string());
  if (!wc) return Error::msg("작업 사본을 읽지 못했어요.");
  std::unordered_map<std::string, std::string> codes;
  std::unordered_set<std::string> pending;
  for (auto& e : wc->entries) {
    codes.emplace(e.path, e.code);
    // Ignored entries do not count as pending; otherwise one ignored file would keep the
    // whole-copy commit below from ever being used.
    if (e.code != "I") pending.insert(e.path);
  }
  // A file without a status entry gives an empty code, which matches neither "U" nor "D", so it is
  // not scheduled.
  auto code_of = [&](const std::string& f) {
    auto it = codes.find(f);
    return it == codes.end() ? std::string() : it->second;
  };
  std::vector<std::string> to_add, to_remove;
  for (const auto& f : files) {
    fs::path full = join_repo_path(root, f);
    struct stat st;
    // New files need an add, and files that vanished without svn need an rm. A "D" file that is on
    // disk again is left out, because rm --force would delete it.
    if (code_of(f) == "U") to_add.push_back(svn_target(full));
    else if (code_of(f) == "D" && ::stat(full.c_str(), &st) != 0) to_remove.push_back(svn_target(full));
  }
  // --parents also adds the unversioned folders above a file, and --force passes over what is
  // already versioned.
  if (auto s = run_svn_batches(program.value(), root, {"add", "--parents", "--force", "-q"}, to_add); !s.ok()) {
    return s.error();
  }
  if (auto s = run_svn_batches(program.value(), root, {"rm", "--force", "-q"}, to_remove); !s.ok()) {
    return s.error();
  }

  std::unordered_set<std::string> chosen(files.begin(), files.end());
  // Pending paths come from the status read before the add and rm calls. If all of them are
  // chosen, the root alone is the target, so a large commit needs no long list. With nothing
  // pending this stays true as well.
  bool everything = true;
  for (auto& p : pending) everything = everything && chosen.count(p);
  std::vector<std::string> targets;
  if (everything) {
    targets.push_back(svn_target(root));
  } else {
    targets = explicit_targets(root, files, wc->versioned);
    // A target of 50 bytes counts as 50 - 1 + 3 = 52, so 538 of them (27976) pass and 539 (28028)
    // are refused.
    size_t measure = 0;
    // Measured as the names themselves (the '@' guard is ours, not the user's).
    for (auto& t : targets) measure += t.size() - 1 + 3;
    if (measure > kMaxTargetMeasure) {
      return Error::msg("고른 파일이 너무 많아요. 전부 고르거나 몇 번에 나눠 올려 주세요.");
    }
  }
  auto message_file = write_temp_file("msg", message);
  if (!message_file.ok()) return message_file.error();
  // The encoding is named so that svn reads the message file as UTF-8 whatever the locale says.
  std::vector<std::string> args = {"commit", "-F", message_file.value().string(), "--encoding", "utf-8"};
  args.insert(args.end(), targets.begin(), targets.end());
  // The message file is deleted by hand right after this call and before the result is looked at,
  // so both outcomes remove it.
  auto committed = run_svn(program.value(), root, args, kTransferTimeout);
  ::unlink(message_file.value().c_str());
  if (!committed.ok()) return committed.error();
  for (auto raw : split_lines(committed.value())) {
    std::string line = trimmed(raw);
    // The prefix is 19 characters long. "Committed revision 42." leaves "42.", the loop drops the
    // dot, and the reply says r42.
    if (line.size() >= 19 && line.compare(0, 19, "Committed revision ") == 0) {
      std::string rev = line.substr(19);
      while (!rev.empty() && rev.back() == '.') rev.pop_back();
      return "서버에 올렸어요 (r" + rev + ", 파일 " + count_text(files) + "개).";
    }
  }
  // Svn succeeded but printed no revision line, which is what it does when there was nothing to
  // commit.
  return std::string("올릴 변경이 없었어요.");
}

}  // namespace

Result<std::string> commit(const std::string& path, const std::vector<std::string>& files,
                           const std::string& raw_message) {
  if (files.empty()) return Error::msg("저장할 파일을 하나 이상 골라 주세요.");
  // Trimmed before the test, so a message of blanks alone is refused, and both kinds of repository
  // get the trimmed text.
  const std::string message = trimmed(raw_message);
  if (message.empty()) return Error::msg("무엇을 바꿨는지 한 줄 적어 주세요.");
  auto repo = detect_repo(path);
  if (!repo.ok()) return repo.error();
  if (repo.value().is_git()) return commit_git(repo.value().root, files, message);
  return commit_svn(repo.value().root, files, message);
}

}  // namespace bm::vcs
