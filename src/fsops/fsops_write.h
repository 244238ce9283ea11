#pragma once
// The write side of local file operations as plain functions: copy, move,
// delete and Trash, rename, create, link and attributes. Command bodies wrap
// them; tests call them directly with their own hooks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/conflict_policy.h"
#include "base/job_hooks.h"
#include "base/result.h"
#include "vfs/local_copy.h"
#include "vfs/local_paths.h"

namespace bm::fsops {

using bm::ConflictPolicy;
using bm::parse_policy;

using CopyOptions = vfs::LocalCopyOptions;

struct UndoEntry {
  std::string src;
  std::string dst;
  bool undoable = false;
};

struct FileOpResult {
  uint64_t processed = 0;
  uint64_t skipped = 0;
  std::vector<UndoEntry> undo;
};

Result<FileOpResult> copy_items(const std::vector<std::string>& sources, const std::string& dest_dir,
                                ConflictPolicy policy, const JobHooks& hooks,
                                const CopyOptions& options = {});
Result<FileOpResult> move_items(const std::vector<std::string>& sources, const std::string& dest_dir,
                                ConflictPolicy policy, const JobHooks& hooks,
                                const CopyOptions& options = {});

using vfs::count_files;

// Permanent removal, each path in turn; the answer is the number of paths.
Result<uint64_t> delete_permanently(const std::vector<std::string>& paths);
// Moves every path to the user's Trash; the answer is the number of paths.
Result<uint64_t> move_to_trash(const std::vector<std::string>& paths);

Result<std::string> rename_item(const std::string& path, const std::string& new_name, bool overwrite);

struct RenamePair {
  std::string path;
  std::string new_name;
};
struct RenameOutcome {
  std::string from;
  std::optional<std::string> to;
  std::optional<std::string> error;
};
std::vector<RenameOutcome> rename_batch(const std::vector<RenamePair>& pairs);

Result<std::string> create_dir(const std::string& parent, const std::string& name);
Result<std::string> create_file(const std::string& parent, const std::string& name);
Status create_symlink(const std::string& link_path, const std::string& target);
Status set_attributes(const std::string& path, bool readonly, bool hidden);

}  // namespace bm::fsops
