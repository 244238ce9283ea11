#pragma once
// ZIP archives browsed and edited as folders: listing, extraction, creation,
// adding, new entries, deleting and renaming. Every function answers the
// user's message on failure; none throws.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/module_setup.h"
#include "base/job_hooks.h"
#include "base/reply.h"
#include "base/result.h"

namespace bm {

// The ZIP archive commands.
void register_zipfs(ModuleSetup& setup);

}  // namespace bm

namespace bm::zipfs {

// One entry of a listing.
struct ArchiveEntry {
  std::string path;  // archive path: '/' between names, none at either end
  uint64_t size = 0;
  uint64_t packed = 0;
  int64_t modified = 0;  // ms since 1970, the DOS time read as UTC; 0 when invalid
  bool is_dir = false;
};

// Every listable entry in central-directory order.
Result<std::vector<ArchiveEntry>> list_archive(const std::string& archive_path);
// The listing as compact JSON, keys in record order.
std::string listing_json(const std::vector<ArchiveEntry>& entries);
// The same listing written straight from the central directory.
Result<std::string> list_archive_json(const std::string& archive_path);
// The listing as the command's answer, written out only when sent: as
// list_archive_json, or packed for the pages like a local listing
// (fsops/fsops_entry.h) with each archive path as a record's name, the folder
// "", flags '0' + isDir, and the packed sizes beside the sizes:
// ,"packs":"digits","widePacks":[[i,packed]…] (packed 2^53 or more: 0 in packs).
Result<Reply> list_archive_reply(const std::string& archive_path);

// A selected archive entry or folder.
struct Target {
  std::string path;
  bool is_dir = false;
};

// Which archive paths a selection means: a file target its own path, a
// folder target its path and everything below it; byte for byte.
class Selection {
 public:
  explicit Selection(const std::vector<Target>& targets);
  bool selects(const std::string& path) const;

 private:
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
  std::vector<std::string> prefixes_;  // folder paths with '/' appended
};

// `path` relative to the archive folder `strip_prefix` when it lies below
// it; otherwise whole (an empty prefix strips nothing).
std::string strip_selection_prefix(const std::string& path, const std::string& strip_prefix);

// What an extraction or packing did: the files written, and the entries or
// sources passed over (untrusted entry names; sources that are neither files,
// folders nor links to them), by name.
struct ZipReport {
  uint64_t files = 0;
  std::vector<std::string> skipped;
};

struct ExtractRequest {
  std::string archive_path;
  std::vector<Target> targets;
  std::string strip_prefix;  // archive folder the selection was made in
  std::string dest_dir;
  std::optional<std::string> password;
};

// Writes the selection below `dest_dir`, each file under a temporary name
// first. `hooks.progress` hears (file name, files done, files in all) after
// each file. Answers the files written and the entries skipped (archive
// paths), or "PASSWORD_REQUIRED", "PASSWORD_WRONG", "작업이 취소되었습니다" or
// the failure's message.
Result<ZipReport> extract(const ExtractRequest& request, const JobHooks& hooks);

// Packs `sources` into a new archive at `archive_path` (written under a
// temporary name, in place only when complete). Progress as for `extract`;
// sources that are not regular files or folders are skipped (local paths).
Result<ZipReport> create(const std::string& archive_path, const std::vector<std::string>& sources,
                        const JobHooks& hooks);

// Edits that rewrite the archive beside itself and replace it.
// Sources are matched to entries by their exact names; a replaced entry keeps
// its place and its permissions.
// The job hears after each file added and may cancel between files.
Result<ZipReport> add(const std::string& archive_path, const std::vector<std::string>& sources,
                      const std::string& inner, bool replace, const JobHooks& hooks = no_job_hooks());
Status new_entry(const std::string& archive_path, const std::string& path, bool is_dir);
// Stores the local file under the archive path `path`, in place of any entry
// of exactly that name.
Status put_file(const std::string& archive_path, const std::string& local_file, const std::string& path);
Result<uint64_t> remove(const std::string& archive_path, const std::vector<Target>& targets);

struct Rename {
  std::string from;
  std::string to;
  bool is_dir = false;
};
Result<uint64_t> rename(const std::string& archive_path, const std::vector<Rename>& renames);

}  // namespace bm::zipfs
