// The edits of an existing archive: adding local files and folders, one new
// entry, deleting and renaming entries. Each is one rewrite (zipfs_edit.h).
#include <sys/stat.h>

#include <unordered_map>
#include <unordered_set>

#include "zipfs/zipfs.h"
#include "zipfs/zipfs_edit.h"

namespace bm::zipfs {

namespace {

const char* const kSameName = "같은 이름이 이미 아카이브에 있습니다: ";

// Names are compared byte for byte: "README.txt" and "Readme.txt" are two
// files here, as on the disk they came from.
std::unordered_set<std::string> entry_names(ZipArchive& archive) {
  auto names = normalize_entry_names(archive);
  return {names.begin(), names.end()};
}

// Strips slashes at both ends and keeps inner ones: "/a/b//" has its first other character at 1
// and its last at 3, giving "a/b". Text made of slashes alone gives an empty string, which callers
// test for.
std::string trim_slashes(const std::string& text) {
  size_t first = text.find_first_not_of('/');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of('/') - first + 1);
}

// The new name of an entry under the renames, first match only.
std::optional<std::string> rename_target(const std::string& name, const std::vector<Rename>& renames) {
  for (const auto& rename : renames) {
    if (name == rename.from) return rename.to;
    // The slash test keeps a folder rename to whole path parts. Renaming "docs" to "papers" turns
    // "docs/a.txt" into "papers" + "/a.txt", while "docs2/a.txt" has '2' at position 4 and does
    // not match.
    if (rename.is_dir && name.size() > rename.from.size() && name[rename.from.size()] == '/' &&
        name.compare(0, rename.from.size(), rename.from) == 0) {
      return rename.to + name.substr(rename.from.size());
    }
  }
  return std::nullopt;
}

// Local files that take the place of old entries of the same name: the
// first such entry is rewritten where it stands, later ones are left out.
class Replacements {
 public:
  // emplace keeps the first source offered for a name; a later offer of the same name is ignored.
  void offer(const std::string& name, const std::string& source) { sources_.emplace(name, source); }
  bool empty() const { return sources_.empty(); }

  // Asking has a side effect: the first file entry of an offered name is recorded as placed and
  // any later one is dropped. It therefore has to be called once per entry, in archive order. A
  // folder entry of that name is dropped without being recorded, so the file still counts as not
  // placed and gets appended.
  EntryFate fate(const zipcd::CentralEntry& entry, const std::string& name) {
    auto found = sources_.find(name);
    if (found == sources_.end()) return {};
    if (entry.is_folder() || !placed_.insert(name).second) return EntryFate{EntryFate::Kind::Drop, {}, {}};
    return EntryFate{EntryFate::Kind::Replace, name, found->second};
  }
  bool placed(const std::string& name) const { return placed_.count(name) != 0; }

 private:
  // Archive name to the local path its new data comes from.
  std::unordered_map<std::string, std::string> sources_;
  std::unordered_set<std::string> placed_;
};

}  // namespace

Result<ZipReport> add(const std::string& archive_path, const std::vector<std::string>& sources,
                      const std::string& inner, bool replace, const JobHooks& hooks) {
  std::string prefix = inner.empty() ? std::string() : inner + "/";
  Collected collected;
  for (const auto& source : sources) {
    auto name = final_component(source);
    if (!name) return Error::msg("잘못된 경로");
    // Sources are walked before the edit starts, so a bad path ends the call with the archive
    // untouched.
    add_folder_recursive(source, prefix + *name, collected);
  }
  // Filled by the check and read by the append step, so the check has to run first. The lambdas
  // hold these locals by reference and must not outlive this call.
  std::unordered_set<std::string> existing;
  Replacements replacements;
  EditPlan plan;
  plan.check_before_temporary = [&](ZipArchive& archive) -> Status {
    existing = entry_names(archive);
    for (const auto& [name, path] : collected.files) {
      // With replace, every file is offered, including those with no old entry; these never meet a
      // fate and are appended. Without it, one clash refuses the whole add.
      if (replace) {
        replacements.offer(name, path);
      } else if (existing.count(name) != 0) {
        return Error::msg(kSameName + name);
      }
    }
    return {};
  };
  plan.fate = [&](const zipcd::CentralEntry& entry, const std::string& name) {
    return replacements.empty() ? EntryFate{} : replacements.fate(entry, name);
  };
  plan.append = [&](ZipWriter& writer) -> Status {
    for (const auto& folder : collected.folders) {
      // An existing folder entry stays; it is never added twice.
      if (existing.count(folder) != 0) continue;
      if (auto added = writer.add_folder(folder); !added) return Error::msg("폴더 항목 추가 실패: " + added.message());
    }
    // The predicate names the files already written in an old entry's place, so that they are not
    // added a second time.
    return add_local_files(writer, collected, hooks, [&](const std::string& name) { return replacements.placed(name); });
  };
  if (auto edited = run_edit(archive_path, plan); !edited) return edited.error();
  // The count covers replaced and appended files alike; folders are not in it.
  return ZipReport{static_cast<uint64_t>(collected.files.size()), std::move(collected.skipped)};
}

Status new_entry(const std::string& archive_path, const std::string& path, bool is_dir) {
  std::string name = path;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // Runs after the backslashes are converted, so "\docs\a\" also loses its outer separators and
  // becomes "docs/a".
  name = trim_slashes(name);
  if (name.empty()) return Error::msg("이름이 비어 있습니다");
  EditPlan plan;
  plan.check = [&](ZipArchive& archive) -> Status {
    for (const auto& existing : normalize_entry_names(archive)) {
      // A folder may exist only through its contents, so a new "docs" clashes with "docs/a.txt" as
      // well as with an entry "docs" itself.
      if (existing == name || (existing.size() > name.size() && existing[name.size()] == '/' &&
                               existing.compare(0, name.size(), name) == 0)) {
        return Error::msg(kSameName + name);
      }
    }
    return {};
  };
  plan.append = [&](ZipWriter& writer) -> Status {
    if (is_dir) {
      if (auto added = writer.add_folder(name); !added) return Error::msg("폴더 항목 추가 실패: " + added.message());
      return {};
    }
    // No data follows the start, which makes the entry an empty file.
    if (auto added = writer.start_file(name, NewFileOptions{dos_time_now(), false}); !added) {
      return Error::msg("'" + name + "' 추가 실패: " + added.message());
    }
    return {};
  };
  return run_edit(archive_path, plan);
}

Status put_file(const std::string& archive_path, const std::string& local_file, const std::string& path) {
  std::string name = trim_slashes(path);
  if (name.empty()) return Error::msg("이름이 비어 있습니다");
  Replacements replacements;
  replacements.offer(name, local_file);
  EditPlan plan;
  plan.fate = [&](const zipcd::CentralEntry& entry, const std::string& existing) {
    // Folder entries are passed over here, because Replacements::fate would drop one that shares
    // the file's name.
    return entry.is_folder() ? EntryFate{} : replacements.fate(entry, existing);
  };
  plan.append = [&](ZipWriter& writer) -> Status {
    // True once the fate step has put the file where the old entry stood; only a name not found
    // there is appended.
    if (replacements.placed(name)) return {};
    return add_local_file(writer, name, local_file);
  };
  return run_edit(archive_path, plan);
}

Result<uint64_t> remove(const std::string& archive_path, const std::vector<Target>& targets) {
  std::unordered_set<std::string> paths;
  std::vector<std::string> prefixes;
  for (const auto& target : targets) {
    paths.insert(target.path);
    // The trailing slash limits the match to the folder's contents: "docs/" covers "docs/a.txt"
    // but not "docs2/a.txt". The bare path added above matches the folder's own entry.
    if (target.is_dir) prefixes.push_back(target.path + "/");
  }
  uint64_t removed = 0;
  EditPlan plan;
  plan.fate = [&](const zipcd::CentralEntry&, const std::string& name) {
    bool selected = paths.count(name) != 0;
    for (size_t i = 0; i < prefixes.size() && !selected; ++i) selected = name.compare(0, prefixes[i].size(), prefixes[i]) == 0;
    if (!selected) return EntryFate{};
    // Counts entries, not targets: a folder holding three files and its own entry adds 4, and a
    // target that matches nothing adds 0 without an error.
    ++removed;
    return EntryFate{EntryFate::Kind::Drop, {}};
  };
  if (auto edited = run_edit(archive_path, plan); !edited) return edited.error();
  return removed;
}

Result<uint64_t> rename(const std::string& archive_path, const std::vector<Rename>& renames) {
  std::vector<Rename> effective;
  for (const auto& rename : renames) {
    Rename trimmed{trim_slashes(rename.from), trim_slashes(rename.to), rename.is_dir};
    // Renames that are empty or change nothing are left out. If none remain, the call answers 0
    // and the archive is not rewritten.
    if (trimmed.from.empty() || trimmed.to.empty() || trimmed.from == trimmed.to) continue;
    effective.push_back(std::move(trimmed));
  }
  if (effective.empty()) return uint64_t{0};
  uint64_t renamed = 0;
  EditPlan plan;
  plan.check = [&](ZipArchive& archive) -> Status {
    // Clashes are judged on the final names of all entries together, so swapping "a" and "b"
    // passes: the set receives "b", then "a". Two entries ending up with one name are refused, and
    // so is an archive that already holds a name twice.
    std::unordered_set<std::string> finals;
    for (const auto& name : normalize_entry_names(archive)) {
      std::string final_name = rename_target(name, effective).value_or(name);
      if (!finals.insert(final_name).second) return Error::msg(kSameName + final_name);
    }
    return {};
  };
  plan.fate = [&](const zipcd::CentralEntry& entry, const std::string& name) -> EntryFate {
    // Each name is mapped once, with the same function as in the check. With "a" to "b" and "b" to
    // "c", entry "a" ends as "b", not "c".
    auto target = rename_target(name, effective);
    if (!target) return EntryFate{};
    ++renamed;
    // A folder entry stays a folder entry under its new name.
    if (entry.is_folder()) *target += '/';
    return EntryFate{EntryFate::Kind::Rename, *target};
  };
  if (auto edited = run_edit(archive_path, plan); !edited) return edited.error();
  return renamed;
}

}  // namespace bm::zipfs
