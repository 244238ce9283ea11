/*
 * Copies or moves a selection of files and folders between two file systems. `transfer_tree` picks
 * the engine: `LocalTransfer` hands the work to `TreeTransfer` when both sides are local,
 * `Transfer` serves the other pairs through `FileSystem` verbs. `Transfer` works in a fixed order:
 * it flattens the sources into `records_`, makes the folders, places the files, and for a move
 * removes the source folders last. Records refer to their parents by index, and `targets_` and
 * `made_` use the same indexes, so `records_` must not change after the walk.
 */
#include "vfs/vfs_transfer.h"

#include <unistd.h>

#include <cstdio>

#include "base/paths.h"
#include "base/folder_chain.h"
#include "base/os_error.h"
#include "vfs/local_paths.h"
#include "vfs/local_tree.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_texts.h"

namespace bm::vfs {

namespace {

// Lies outside the indexes of `records_`, so code must test for it before using a parent as an
// index.
constexpr int kRootIndex = -1;

// The last name of a path in the family's syntax; trailing separators ignored.
std::string last_name(std::string_view path, std::string_view separators) {
  while (!path.empty() && separators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
  // "a/b/" has become "a/b" here and gives "b". A path of separators alone gives an empty name,
  // which `trusted_name` refuses later.
  auto cut = path.find_last_of(separators);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Separates "nothing there", which lets work go on, from a lookup that failed and tells nothing
// about the name.
bool is_missing(const Error& error) { return error.code == codes::kNotFound; }

// One file or folder found by the walk. A folder is stored before its contents, so `parent` is
// smaller than the record's own index, and a single forward pass meets parents first.
struct Record {
  std::string source;
  std::string name;
  std::string rel;  // '/' between names, for reports and messages
  EntryKind kind;
  std::optional<int64_t> modified_ns;
  int parent;  // index of the folder record holding it, or kRootIndex
};

// A local folder of its own for copies between two non-local file systems.
class Staging {
 public:
  // A folder given by the caller leaves `made_` false and is not removed. One made here goes by
  // `rmdir`, which needs it empty, so staged files must be deleted before.
  explicit Staging(std::string dir) : dir_(std::move(dir)) {}
  ~Staging() {
    if (made_) ::rmdir(dir_.c_str());
  }
  Result<std::string> next_file() {
    // The folder is made at the first request only, so a transfer that needs no staging leaves the
    // disk alone.
    if (dir_.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bm-vfs-XXXXXX";
      // `mkdtemp` writes the chosen name over the X's in place, so `pattern` holds the real path
      // afterwards.
      if (::mkdtemp(pattern.data()) == nullptr) return Error::msg("임시 폴더를 만들 수 없습니다");
      dir_ = pattern;
      made_ = true;
    }
    return dir_ + "/stage-" + std::to_string(counter_++);
  }

 private:
  std::string dir_;
  bool made_ = false;
  uint64_t counter_ = 0;
};

// Serves a single `run`: the records, counters and report are not reset. The options and hooks are
// kept by reference and must outlive it.
class Transfer {
 public:
  Transfer(FileSystem& from, FileSystem& to, const TransferOptions& options, const JobHooks& hooks)
      : from_(from), to_(to), options_(options), texts_(options.texts), hooks_(hooks),
        verb_hooks_(hooks), staging_(options.staging_dir) {}

  Result<TransferReport> run(const std::vector<TransferItem>& items, const std::string& dest_dir) {
    if (!options_.destination_left_to_files) {
      if (auto status = check_destination(dest_dir); !status) return status.error();
    }
    // Set before the folders are made, as `parent_target` answers it for top-level records.
    dest_dir_ = dest_dir;
    if (auto status = collect(items); !status) return status.error();
    if (auto status = make_folders(); !status) return status.error();
    if (auto status = place_files(); !status) return status.error();
    if (options_.move) remove_emptied_folders();
    return std::move(report_);
  }

 private:
  Status check_destination(const std::string& dest_dir) {
    auto dest = to_.stat(dest_dir, verb_hooks_);
    if (dest && dest.value().kind == EntryKind::Folder) return {};
    // The folder chosen by the user may itself be a link to a folder.
    if (dest && dest.value().kind == EntryKind::Link && to_.list(dest_dir, verb_hooks_)) return {};
    // Any failed lookup ends here, not only a missing folder.
    return Error::msg(texts_.no_destination);
  }

  Error cancelled_error() const { return Error::coded(codes::kCancelled, texts_.cancelled); }

  std::string rel_of(int parent, const std::string& name) const {
    // A parent with `rel` "a/b" and the name "c" give "a/b/c".
    return parent == kRootIndex ? name : records_[parent].rel + "/" + name;
  }

  // --- walking the sources ------------------------------------------------

  Status collect(const std::vector<TransferItem>& items) {
    for (const auto& item : items) {
      if (hooks_.cancelled()) return cancelled_error();
      std::string name = last_name(item.path, from_.separators());
      // `File` is only a filler until the `stat` below. When the caller gave the kind, the time
      // stays unknown and `source_is_newer` asks for it if needed.
      Entry entry{name, item.kind.value_or(EntryKind::File), 0, std::nullopt};
      if (!item.kind) {
        auto st = from_.stat(item.path, verb_hooks_);
        if (!st) {
          // A selected item that cannot be looked up is reported and the rest goes on, whereas a
          // folder that cannot be listed ends the transfer in `add`.
          report_.left_out.push_back(name);
          continue;
        }
        entry.kind = st.value().kind;
        entry.modified_ns = st.value().modified_ns;
      }
      if (auto status = add(item.path, entry, kRootIndex, 0); !status) return status;
    }
    return {};
  }

  // Walks depth first and checks the name before anything else. An untrusted name, link or device
  // is reported and gets no record, so nothing below it is visited.
  Status add(const std::string& source, const Entry& entry, int parent, int depth) {
    std::string rel = rel_of(parent, entry.name);
    // Checked against both sides, as a name harmless in the source may hold a separator of the
    // destination: "a\b" is one name where only "/" separates, but a path where "\" does too.
    if (!trusted_name(entry.name, from_.separators()) || !trusted_name(entry.name, to_.separators())) {
      report_.untrusted.push_back(rel);
      return {};
    }
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Folder) {
      report_.left_out.push_back(rel);
      return {};
    }
    records_.push_back(Record{source, entry.name, rel, entry.kind, entry.modified_ns, parent});
    if (entry.kind == EntryKind::File) {
      ++total_;
      return {};
    }
    // Selected items have depth 0, so with `kMaxDepth` 256 a folder at depth 256 fails before it
    // is listed. This ends the recursion when links form a loop.
    if (depth >= kMaxDepth) return Error::msg(fill(texts_.too_deep, {rel}));
    // An index and not a reference, because the recursion below grows `records_` and may move its
    // elements.
    int self = static_cast<int>(records_.size()) - 1;
    auto children = from_.list(source, verb_hooks_);
    if (!children) return children.error();
    for (const auto& child : children.value()) {
      if (hooks_.cancelled()) return cancelled_error();
      // A name that is not trusted is never joined into a path.
      std::string child_source = trusted_name(child.name, from_.separators()) ? from_.child(source, child.name) : "";
      // An untrusted child comes with an empty source. `add` reports it by name and returns before
      // that source is used.
      if (auto status = add(child_source, child, self, depth + 1); !status) return status;
    }
    return {};
  }

  // --- folders --------------------------------------------------------------

  const std::string& parent_target(int parent) const {
    // Valid for a folder parent only after `make_folders` has dealt with it.
    return parent == kRootIndex ? dest_dir_ : targets_[parent];
  }
  bool parent_left_out(int parent) const { return parent != kRootIndex && targets_[parent].empty(); }
  bool parent_made_here(int parent) const { return parent != kRootIndex && made_[parent]; }

  // Fills `targets_` and `made_` in one forward pass. An empty target marks a folder as left out,
  // and since its subfolders are then passed over and stay empty too, the whole branch drops out.
  Status make_folders() {
    targets_.assign(records_.size(), std::string());
    made_.assign(records_.size(), false);
    for (size_t i = 0; i < records_.size(); ++i) {
      const Record& record = records_[i];
      if (record.kind != EntryKind::Folder || parent_left_out(record.parent)) continue;
      if (hooks_.cancelled()) return cancelled_error();
      std::string target = to_.child(parent_target(record.parent), record.name);
      auto existing = to_.stat(target, verb_hooks_);
      if (existing) {
        EntryKind kind = existing.value().kind;
        if (kind == EntryKind::Link) {
          // Writing below it would write wherever the link leads.
          report_.untrusted.push_back(record.rel);
          continue;
        }
        if (kind != EntryKind::Folder) {
          return Error::msg(fill(texts_.mkdir_failed, {record.rel, texts_.file_in_the_way}));
        }
      } else if (!is_missing(existing.error())) {
        // Only a name known to be missing leads to `mkdir`; after another error it is unclear what
        // stands there.
        return Error::msg(fill(texts_.mkdir_failed, {record.rel, existing.message()}));
      } else if (auto made = to_.mkdir(target, verb_hooks_); !made) {
        return Error::msg(fill(texts_.mkdir_failed, {record.rel, made.message()}));
      } else {
        // Set only for a folder created here. One that existed may hold files, so `place_file`
        // must look each name up.
        made_[i] = true;
      }
      // Reached for existing and new folders alike; the `continue` for a link skips it and leaves
      // the target empty.
      targets_[i] = std::move(target);
    }
    return {};
  }

  // --- files ----------------------------------------------------------------

  void report_progress(const Record& record) const {
    // Works on a copy, because `record.rel` keeps '/' for reports and messages.
    std::string current = record.rel;
    if (options_.progress_separator != '/') {
      for (char& c : current) {
        if (c == '/') c = options_.progress_separator;
      }
    }
    hooks_.progress(current, done_, total_);
  }

  Status place_files() {
    for (size_t i = 0; i < records_.size(); ++i) {
      const Record& record = records_[i];
      if (record.kind != EntryKind::File) continue;
      if (hooks_.cancelled()) return cancelled_error();
      report_progress(record);
      if (!parent_left_out(record.parent)) {
        if (auto status = place_file(record); !status) return status;
      }
      // Files below a left-out folder count as done as well, so `done_` still reaches `total_`:
      // with 3 files, one of them left out, the last event says 3 of 3.
      ++done_;
      report_progress(record);
    }
    return {};
  }

  // Where the file goes under the policy; none when it is skipped.
  Result<std::optional<std::string>> choose_target(const Record& record, bool& replace) {
    // `replace` becomes true only on the path that overwrites an existing entry; the other answers
    // are a free name or none.
    replace = false;
    const std::string& folder = parent_target(record.parent);
    std::string target = to_.child(folder, record.name);
    auto existing = to_.stat(target, verb_hooks_);
    if (!existing) {
      if (is_missing(existing.error())) return std::optional<std::string>(target);
      return Error::msg(fill(texts_.write_failed, {record.rel, existing.message()}));
    }
    // Makes `newer` true for a folder without comparing times. The comparison sits in a callable,
    // so a possible extra `stat` of the source runs only if `conflict_action` asks.
    bool is_folder = existing.value().kind == EntryKind::Folder;
    // A folder in the target's place is reported below, never skipped.
    auto newer = [&] { return is_folder || source_is_newer(record, existing.value()); };
    switch (conflict_action(options_.policy, newer)) {
      case ConflictAction::Skip:
        return std::optional<std::string>();
      case ConflictAction::Rename:
        // Also taken when a folder holds the name: the file then gets a numbered name beside it.
        return numbered_target(record, folder);
      case ConflictAction::Replace:
        break;
    }
    // A file met by itself is left intact: replacing it gains nothing.
    if (&from_ == &to_ && record.source == target) return std::optional<std::string>();
    if (is_folder) return Error::msg(fill(texts_.folder_in_the_way, {record.rel}));
    replace = true;
    return std::optional<std::string>(target);
  }

  Result<std::optional<std::string>> numbered_target(const Record& record, const std::string& folder) {
    // Starts at 2, the first file holding the plain name. A lookup that fails for another reason
    // than a missing name counts as taken, so a number is used only when known to be free.
    for (uint32_t n = 2; n <= options_.max_numbered_name; ++n) {
      std::string candidate = to_.child(folder, numbered_name(record.name, n));
      auto taken = to_.stat(candidate, verb_hooks_);
      if (!taken && is_missing(taken.error())) return std::optional<std::string>(candidate);
    }
    return Error::msg(fill(texts_.no_free_name, {record.rel}));
  }

  // Later than the target, or either time unknown.
  bool source_is_newer(const Record& record, const Entry& target) {
    std::optional<int64_t> source_time = record.modified_ns;
    if (!source_time) {
      if (auto st = from_.stat(record.source, verb_hooks_)) source_time = st.value().modified_ns;
    }
    // An unknown time counts as newer, so the file is not left behind for lack of a time.
    if (!source_time || !target.modified_ns) return true;
    return *source_time > *target.modified_ns;
  }

  // A folder this transfer made held nothing then, so its files need no
  // lookup first: a file placed by a temporary name and a rename that keeps
  // what it finds. Should something have taken the name meanwhile, the file
  // goes again by the policy.
  Status place_file(const Record& record) {
    // Needs the rename step to notice a name taken meanwhile. A destination that writes atomically
    // has no such step in `write_whole`, so it takes the lookup below.
    if (parent_made_here(record.parent) && !to_.writes_atomically()) {
      std::string target = to_.child(parent_target(record.parent), record.name);
      Status placed = write_file(record, target, false, true);
      if (placed) return note_placed(record, target);
      // `kExists` alone falls through to the policy. The temporary file is already gone by then,
      // and the second try makes a new one.
      if (placed.error().code != codes::kExists) return placed;
    }
    bool replace = false;
    auto target = choose_target(record, replace);
    if (!target) return target.error();
    // No target means the policy, or a file met by itself, left it alone. Returning before
    // `note_placed` also keeps a move from deleting that source.
    if (!target.value()) {
      ++report_.skipped;
      return {};
    }
    const std::string& final_target = *target.value();
    if (auto status = write_file(record, final_target, replace); !status) return status;
    return note_placed(record, final_target);
  }

  // Runs only after the file stands under its final name, so a move deletes no source before its
  // copy is complete. A failed delete ends the transfer although the file was placed.
  Status note_placed(const Record& record, const std::string& target) {
    ++report_.files;
    report_.placed.push_back({record.source, target});
    if (options_.move) {
      if (auto removed = from_.remove(record.source, verb_hooks_); !removed) {
        return Error::msg(fill(texts_.source_delete_failed, {record.source, removed.message()}));
      }
    }
    return {};
  }

  std::string temporary_beside(const Record& record) {
    // In the target's own folder, so the final rename only changes a name and need not cross file
    // systems.
    return to_.child(parent_target(record.parent), temp_file_name("part"));
  }

  // The source as a local file: itself when it is one, else a staged copy
  // (`staged` names it, for removal).
  Result<std::string> local_source(const Record& record, std::string& staged) {
    if (auto local = from_.local_path(record.source)) return *local;
    auto file = staging_.next_file();
    if (!file) return file.error();
    // Set before the read, so the caller also removes a partial file when the read fails.
    staged = file.value();
    if (auto read = from_.read_to(record.source, staged, verb_hooks_); !read) {
      return Error::msg(fill(texts_.read_failed, {record.rel, read.message()}));
    }
    return staged;
  }

  // Answers the cancellation as such; for a target taken to be `fresh`, a
  // rename refused because the name was taken meanwhile with `codes::kExists`.
  Status write_file(const Record& record, const std::string& target, bool replace, bool fresh = false) {
    Status status = write_whole(record, target, replace, fresh);
    // A verb stopped by the flag fails with its own text, replaced here by the job's. It hides
    // `kExists` too, so `place_file` does not try again after a cancellation.
    if (!status && hooks_.cancelled()) return cancelled_error();
    return status;
  }

  Status write_whole(const Record& record, const std::string& target, bool replace, bool fresh) {
    // Such a destination is written straight to the final name, without temporary file or rename.
    // `choose_target` has settled the conflict before.
    if (to_.writes_atomically()) {
      std::string staged;
      auto source = local_source(record, staged);
      Status status = source ? write_from(record, source.value(), target) : Status(source.error());
      if (!staged.empty()) std::remove(staged.c_str());
      return status;
    }
    std::string temporary = temporary_beside(record);
    Status status = fill_temporary(record, temporary);
    if (status) {
      if (auto renamed = to_.rename(temporary, target, replace, verb_hooks_); !renamed) {
        // `kExists` is passed on only for a `fresh` target, where `place_file` can still fall back
        // to the policy. Otherwise the code stays empty and the failure is final.
        const char* code = fresh && renamed.error().code == codes::kExists ? codes::kExists : "";
        status = Error::coded(code, fill(texts_.write_failed, {record.rel, renamed.message()}));
      }
    }
    // Runs without the job's hooks, as a set cancel flag may be the reason for being here and
    // could stop the cleanup too. The first failure stays the answer.
    if (!status) (void)to_.remove(temporary, no_job_hooks());
    return status;
  }

  Status fill_temporary(const Record& record, const std::string& temporary) {
    // Takes the shortest way: a local destination is read into directly, a local source is written
    // from directly, and only two non-local sides pass through a staged file.
    if (auto local = to_.local_path(temporary)) {
      if (auto read = from_.read_to(record.source, *local, verb_hooks_); !read) {
        return Error::msg(fill(texts_.read_failed, {record.rel, read.message()}));
      }
      return {};
    }
    std::string staged;
    auto source = local_source(record, staged);
    Status status = source ? write_from(record, source.value(), temporary) : Status(source.error());
    if (!staged.empty()) std::remove(staged.c_str());
    return status;
  }

  Status write_from(const Record& record, const std::string& local, const std::string& target) {
    if (auto written = to_.write_from(local, target, verb_hooks_); !written) {
      return Error::msg(fill(texts_.write_failed, {record.rel, written.message()}));
    }
    return {};
  }

  // Folders of a move, deepest first; one still holding what was skipped stays.
  void remove_emptied_folders() {
    // Folders stand before their contents in `records_`, so the reverse order empties children
    // before parents. Failures are ignored, since a folder that still holds something is an
    // expected case.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
      if (it->kind == EntryKind::Folder) (void)from_.remove(it->source, verb_hooks_);
    }
  }

  FileSystem& from_;
  FileSystem& to_;
  const TransferOptions& options_;
  const TransferTexts& texts_;
  const JobHooks& hooks_;
  VerbHooks verb_hooks_;
  Staging staging_;
  std::string dest_dir_;
  std::vector<Record> records_;
  std::vector<std::string> targets_;  // per folder record; empty when left out
  std::vector<bool> made_;            // per folder record: made by this transfer
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  TransferReport report_;
};

// Both sides on the local disk: the local tree engine does the work, with its
// copies in flight on a few threads, whole-folder renames for moves and the
// local texts.
class LocalTransfer {
 public:
  LocalTransfer(const LocalFileSystem& from, const std::vector<TransferItem>& items, const TransferOptions& options,
                const JobHooks& hooks)
      : options_(options), hooks_(hooks), tree_(options.policy, hooks, local_options(options), "copy", total_of(items)) {
    TreeEvents events;
    events.announce_files = true;
    // The callbacks capture `this`, so the object must stay in place while `tree_` can call them.
    events.placed = [this](const std::string& src, const std::string& dst) {
      report_.placed.push_back({src, dst});
    };
    // With `Links::Follow` a link stands for what it leads to, so none is reported as left out.
    if (from.links() == LocalFileSystem::Links::Keep) {
      events.link_left_out = [this](const std::string& src) { report_.left_out.push_back(relative(src)); };
    }
    tree_.set_events(std::move(events));
  }

  Result<TransferReport> run(const std::vector<TransferItem>& items, const std::string& dest_dir) {
    if (!options_.destination_left_to_files && !is_dir_follow(dest_dir)) return Error::msg(options_.texts.no_destination);
    tree_.add_destination(dest_dir);
    auto dest_real = canonical_path(dest_dir);
    // All items are checked before the first one is transferred, so a folder aimed into itself is
    // refused with nothing changed yet.
    for (const auto& item : items) {
      if (auto refused = refuse_into_itself(item.path, dest_real); !refused) return refused.error();
    }
    for (const auto& item : items) {
      if (hooks_.cancelled()) return Error::coded(codes::kCancelled, options_.texts.cancelled);
      auto name = final_name(item.path);
      if (!name) {
        report_.untrusted.push_back(item.path);
        continue;
      }
      // Looks at the name itself, so a link leading nowhere still counts as present.
      if (!stat_nofollow(item.path)) {
        report_.left_out.push_back(*name);
        continue;
      }
      std::string target = join_path(dest_dir, *name);
      // Two items may share a last name: "/a/x" and "/b/x" both aim at "x" in the destination.
      // Copies in flight are waited for, so the second meets the first one finished.
      if (tree_.claimed(target)) tree_.drain();
      tree_.claim(target);
      // Set before `transfer`, as `relative` cuts it off the paths reported for this item.
      root_ = parent_folder(without_trailing_steps(item.path)).value_or("");
      TreeMode mode = options_.move ? TreeMode::Move : TreeMode::Copy;
      if (auto failure = tree_.transfer(item.path, target, mode); !failure) return failure.error();
    }
    // Copies may still be running after the loop, so the counts are read only after `finish`.
    if (auto failure = tree_.finish(); !failure) return failure.error();
    report_.files = tree_.processed();
    report_.skipped = tree_.skipped();
    return std::move(report_);
  }

 private:
  static uint64_t total_of(const std::vector<TransferItem>& items) {
    uint64_t total = 0;
    // Counted while the object is built, so the tree engine knows its total before the first copy.
    for (const auto& item : items) total += count_files(item.path);
    return total;
  }

  static LocalCopyOptions local_options(const TransferOptions& options) {
    LocalCopyOptions local;
    local.max_numbered_name = options.max_numbered_name;
    return local;
  }

  // The path below the selected item's folder, '/' between names.
  std::string relative(const std::string& src) const {
    if (!root_.empty() && src.size() > root_.size() && src.compare(0, root_.size(), root_) == 0) {
      // Root "/a" turns "/a/b/c" into "b/c" by cutting 2 characters and the separator. Root "/"
      // already ends in one, so only 1 character goes.
      return src.substr(root_.back() == '/' ? root_.size() : root_.size() + 1);
    }
    return src;
  }

  const TransferOptions& options_;
  const JobHooks& hooks_;
  TreeTransfer tree_;
  std::string root_;
  TransferReport report_;
};

// Local on both sides when every path given is a local path of the local disk.
const LocalFileSystem* local_source(FileSystem& from, const std::vector<TransferItem>& items, FileSystem& to,
                                    const std::string& dest_dir) {
  auto* local_from = dynamic_cast<LocalFileSystem*>(&from);
  if (local_from == nullptr || dynamic_cast<LocalFileSystem*>(&to) == nullptr) return nullptr;
  // Paths with a NUL byte go to `Transfer` instead, where the verbs of `LocalFileSystem` refuse
  // them.
  if (has_nul(dest_dir)) return nullptr;
  for (const auto& item : items) {
    if (has_nul(item.path)) return nullptr;
  }
  return local_from;
}

}  // namespace

bool trusted_name(std::string_view name, std::string_view separators) {
  if (name.empty() || name == "." || name == "..") return false;
  // C calls end a path at the NUL, so "a\0b" would be written as "a".
  if (name.find('\0') != std::string_view::npos) return false;
  return name.find_first_of(separators) == std::string_view::npos;
}

Result<TransferReport> transfer_tree(FileSystem& from, const std::vector<TransferItem>& items,
                                     FileSystem& to, const std::string& dest_dir,
                                     const TransferOptions& options, const JobHooks& hooks) {
  // A non-null answer means both sides are local, so `to` is no longer needed and `dest_dir` alone
  // names the destination.
  if (const LocalFileSystem* local = local_source(from, items, to, dest_dir)) {
    LocalTransfer transfer(*local, items, options, hooks);
    return transfer.run(items, dest_dir);
  }
  Transfer transfer(from, to, options, hooks);
  return transfer.run(items, dest_dir);
}

}  // namespace bm::vfs
