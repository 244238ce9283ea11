// rename_item and rename_batch.
#include <unistd.h>

#include <cerrno>
#include <unordered_set>

#include "base/os_error.h"
#include "fsops/fsops_write.h"
#include "fsops/fsops_write_util.h"

namespace bm::fsops {

namespace {

constexpr const char* kBadPath = "잘못된 경로";
constexpr const char* kExists = "RENAME_EXISTS";

Error rename_failed(int err) { return Error::msg("이름 변경 실패: " + os_text(err)); }

// The item itself (a link stays a link): its folder resolved, its name kept.
std::optional<std::string> resolved_entry(const std::string& path) {
  // The last component is never resolved, so only the folder has to exist. That lets a target that
  // is not there yet be compared with the source.
  auto name = final_name(path);
  auto parent = parent_folder(path);
  if (!name || !parent) return std::nullopt;
  // An empty parent means a bare name in the current folder, so "." is resolved in its place.
  auto parent_real = canonical_path(parent->empty() ? "." : *parent);
  if (!parent_real) return std::nullopt;
  return join_path(*parent_real, *name);
}

// Two paths name one entry when they resolve to the same place, or the file
// system gives both names to one entry (a change of letter case where case is
// ignored). Links are not followed: a link and its target are two entries.
bool same_named_item(const std::string& a, const std::string& b) {
  auto ra = resolved_entry(a);
  auto rb = resolved_entry(b);
  if (ra && rb && *ra == *rb) return true;
  auto sa = stat_nofollow(a);
  auto sb = stat_nofollow(b);
  // Being the same item is not enough, because two hard links are too. A link count of 1 proves
  // that Foo.txt and foo.txt are one entry, while a file with a count of 2 is treated as two
  // different items. Folders skip the count, which usually exceeds 1 for them without any hard
  // link.
  return sa && sb && same_item(*sa, *sb) && (S_ISDIR(sa->st_mode) || sa->st_nlink == 1);
}

// A name that would make the target the item's own folder or one above it, or
// a place inside the item itself, is refused before anything is touched.
Status check_target(const std::string& path, const std::string& new_name, const std::string& target) {
  if (new_name.empty() || new_name == "." || new_name == ".." || !final_name(target)) {
    return Error::msg(kBadPath);
  }
  auto src = resolved_entry(path);
  auto dst = resolved_entry(target);
  // A folder that cannot be resolved is left for the rename itself to report, and landing on the
  // item's own entry is allowed.
  if (!src || !dst || *src == *dst) return {};
  // Renaming /a/b/c to "../b" gives /a/b, which holds the item, so it is refused. Renaming the
  // folder /a/b/c to "c/d" gives /a/b/c/d, inside itself, and ends in EINVAL below.
  if (lies_within(*src, *dst)) return Error::msg(kBadPath);
  auto own = stat_nofollow(path);
  if (own && S_ISDIR(own->st_mode) && lies_within(*dst, *src)) return rename_failed(EINVAL);
  return {};
}

// Something else is at `target`: a link leading nowhere counts, so a rename
// never silently replaces it.
bool target_taken(const std::string& current, const std::string& target) {
  if (target == current || !stat_nofollow(target)) return false;
  return !same_named_item(current, target);
}

Placement placement_for(const std::string& current, const std::string& target) {
  // When only the letter case changes, the target already exists as the item itself, so Replace is
  // needed. Other moves use Fresh, whose EEXIST the callers report as a taken name.
  return target == current || same_named_item(current, target) ? Placement::Replace : Placement::Fresh;
}

Status rename_over(const std::string& path, const std::string& target) {
  // The old item waits under a temporary name until the new one is in place, so a failed second
  // rename can be undone by moving it back. It is deleted last for the same reason.
  std::string aside = temp_name_beside(target, "aside");
  if (::rename(target.c_str(), aside.c_str()) != 0) return Error::msg("기존 항목 삭제 실패: " + os_text(errno));
  if (int err = rename_into_place(path, target, Placement::Fresh); err != 0) {
    ::rename(aside.c_str(), target.c_str());
    return rename_failed(err);
  }
  if (auto err = remove_tree(aside)) return Error::msg("기존 항목 삭제 실패: " + os_text(*err));
  return {};
}

// An entry ends with either `done` or `error` set, and later steps skip it once `error` is there.
// `temp` holds the name of an item that was moved aside; while it is set and the entry is
// unfinished, the item is no longer at `from`.
struct BatchEntry {
  std::string from;
  std::string target;
  std::optional<std::string> temp;
  std::optional<std::string> error;
  bool done = false;
};

std::string batch_temp_name(const std::string& target, size_t index) {
  std::string dir = parent_folder(target).value_or(".");
  if (dir.empty()) dir = ".";
  // The process id and the entry's index keep names apart between processes and within a batch. If
  // index 3 is already taken on disk, the loop tries the same name with "-1" added, then "-2".
  std::string base = ".vqrtmp-" + std::to_string(::getpid()) + "-" + std::to_string(index);
  std::string candidate = join_path(dir, base);
  for (uint64_t n = 1; stat_nofollow(candidate); ++n) candidate = join_path(dir, base + "-" + std::to_string(n));
  return candidate;
}

void move_back(const BatchEntry& entry) {
  if (entry.temp) rename_into_place(*entry.temp, entry.from, Placement::Fresh);
}

void batch_prepare(BatchEntry& entry, const RenamePair& pair) {
  // Filled before any check, because the outcome reports this path even for a refused pair.
  entry.from = pair.path;
  auto parent = parent_folder(pair.path);
  entry.target = parent ? join_path(*parent, pair.new_name) : pair.path;
  if (has_nul(pair.path) || has_nul(pair.new_name)) {
    entry.error = rename_failed(EINVAL).message;
  } else if (!parent) {
    entry.error = kBadPath;
  } else if (auto failure = check_target(pair.path, pair.new_name, entry.target); !failure) {
    entry.error = failure.message();
  }
}

void batch_set_aside(BatchEntry& entry, size_t index) {
  std::string temp = batch_temp_name(entry.target, index);
  if (int err = rename_into_place(entry.from, temp, Placement::Fresh); err != 0) {
    entry.error = rename_failed(err).message;
  } else {
    entry.temp = temp;
  }
}

void batch_finish(BatchEntry& entry) {
  // From here on the item is handled under the name it has now: the temporary one if it was set
  // aside, otherwise its original one.
  const std::string& current = entry.temp ? *entry.temp : entry.from;
  if (target_taken(current, entry.target)) {
    // A refused item returns to its original name; for one that was never set aside this does
    // nothing.
    move_back(entry);
    entry.error = kExists;
    return;
  }
  if (int err = rename_into_place(current, entry.target, placement_for(current, entry.target)); err != 0) {
    move_back(entry);
    // The target can appear between the check above and the rename, so EEXIST gets the same code
    // as a target found taken.
    entry.error = err == EEXIST ? std::string(kExists) : rename_failed(err).message;
    return;
  }
  entry.done = true;
}

}  // namespace

Result<std::string> rename_item(const std::string& path, const std::string& new_name, bool overwrite) {
  if (has_nul(path) || has_nul(new_name)) return rename_failed(EINVAL);
  auto parent = parent_folder(path);
  if (!parent) return Error::msg(kBadPath);
  std::string target = join_path(*parent, new_name);
  if (auto failure = check_target(path, new_name, target); !failure) return failure.error();
  // With `overwrite` the occupant is replaced through rename_over; without it the caller gets the
  // RENAME_EXISTS code and nothing has been moved.
  if (target_taken(path, target)) {
    if (!overwrite) return Error::coded(kExists, kExists);
    if (auto failure = rename_over(path, target); !failure) return failure.error();
    return path_text(target);
  }
  if (int err = rename_into_place(path, target, placement_for(path, target)); err != 0) {
    if (err == EEXIST) return Error::coded(kExists, kExists);
    return rename_failed(err);
  }
  return path_text(target);
}

std::vector<RenameOutcome> rename_batch(const std::vector<RenamePair>& pairs) {
  std::vector<BatchEntry> entries(pairs.size());
  std::unordered_set<std::string> sources;
  for (size_t i = 0; i < pairs.size(); ++i) {
    batch_prepare(entries[i], pairs[i]);
    sources.insert(entries[i].from);
  }
  // Items whose new name another item of the batch still holds go aside first.
  for (size_t i = 0; i < entries.size(); ++i) {
    auto& e = entries[i];
    // An item keeping its own name would find itself among the sources, so it is excluded and
    // stays where it is.
    if (!e.error && e.target != e.from && sources.count(e.target) != 0) batch_set_aside(e, i);
  }
  // Items still at their original names go first, which frees names for those set aside. With a to
  // b and b to c, a waits under a temporary name, b becomes c, then a becomes b. In a swap of a
  // and b both wait, so both names are free in the second round.
  for (bool aside_round : {false, true}) {
    for (auto& e : entries) {
      if (!e.error && !e.done && e.temp.has_value() == aside_round) batch_finish(e);
    }
  }
  std::vector<RenameOutcome> outcomes;
  outcomes.reserve(entries.size());
  for (const auto& e : entries) {
    RenameOutcome outcome{path_text(e.from), std::nullopt, std::nullopt};
    if (e.done) {
      outcome.to = path_text(e.target);
    } else {
      outcome.error = e.error.value_or(kBadPath);
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace bm::fsops
