#pragma once
// What every edit of an existing archive shares: the rewrite beside the
// archive (a temporary archive ".vqtmp", the old one kept as ".vqold" while
// the new one moves in), one edit per archive at a time, the options and
// times of new entries, name comparisons and the collection of local sources.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "zipfs/zipfs_archive.h"
#include "zipfs/zipfs_writer.h"

namespace bm::zipfs {

// What becomes of one old entry.
struct EntryFate {
  enum class Kind { Keep, Drop, Rename, Replace } kind = Kind::Keep;
  std::string new_name;  // Rename, Replace: the stored name to write
  std::string source;    // Replace: the local file whose bytes take the entry's place
};

struct EditPlan {
  // Checks on the old archive's names, made before the temporary archive
  // exists (a refusal leaves nothing behind) ...
  std::function<Status(ZipArchive&)> check_before_temporary;
  // ... and after it exists (a refusal removes it).
  std::function<Status(ZipArchive&)> check;
  // The fate of an entry, given with its normalised name.
  std::function<EntryFate(const zipcd::CentralEntry& entry, const std::string& normalised)> fate;
  // New entries after the copied ones.
  std::function<Status(ZipWriter&)> append;
};

// Runs one edit: open, read, write the temporary archive, replace.
Status run_edit(const std::string& archive_path, const EditPlan& plan);

// One edit or creation per archive path at a time; held while alive.
class ArchiveLock {
 public:
  explicit ArchiveLock(const std::string& archive_path);
  ~ArchiveLock();
  ArchiveLock(const ArchiveLock&) = delete;
  ArchiveLock& operator=(const ArchiveLock&) = delete;

 private:
  std::string key_;
};

// The path that is written: the archive itself, or what a link at it leads to.
std::string written_path(const std::string& archive_path);

// The normalised names of the entries whose local header reads, in order.
std::vector<std::string> normalize_entry_names(ZipArchive& archive);

// Stores the local file `source` under `name` with the options of a new file
// (its time; `unix_mode` when given). Failures: "'{name}' 추가 실패: …" and
// those of `copy_source_into`.
Status add_local_file(ZipWriter& writer, const std::string& name, const std::string& source,
                      std::optional<uint32_t> unix_mode = std::nullopt);

// Options of a new file entry from a local file of `size` bytes.
NewFileOptions file_options(const std::string& source_path, uint64_t size);

// DOS time of now (UTC), 1980-01-01 when the clock says otherwise.
zipcd::DosTime dos_time_now();

// Local files and folders to pack, under their entry names.
struct Collected {
  std::vector<std::pair<std::string, std::string>> files;  // entry name, local path
  std::vector<std::string> folders;                        // entry names
  std::vector<std::string> skipped;  // neither file nor folder (pipes, sockets, devices): page paths
};

// The last name of a local path ("a/b/" and "a/b/." give "b"); none for an
// empty path, "/", "." or a path ending in "..". Bytes that are not UTF-8
// become U+FFFD.
std::optional<std::string> final_component(const std::string& path);

// Collects the file or folder at `path` under `name`, links followed; a
// folder that leads back to one enclosing it is not entered again, and the
// file `skip` (an archive being written) is left out.
void add_folder_recursive(const std::string& path, const std::string& name, Collected& out,
                          std::optional<std::pair<dev_t, ino_t>> skip = std::nullopt);

// Stores the collected files, but those `left_out` names, one after the
// other: the job hears after each, and a cancel stops between files and
// inside a large one (code CANCELLED).
Status add_local_files(ZipWriter& writer, const Collected& collected, const JobHooks& hooks,
                       const std::function<bool(const std::string& name)>& left_out = {});

// Streams the local file at `source` into the entry the writer has open.
// Failures: "'{name}' 열기 실패: …" and "'{name}' 쓰기 실패: …".
Status copy_source_into(ZipWriter& writer, const std::string& name, const std::string& source,
                        const std::function<bool()>& cancelled = {});

}  // namespace bm::zipfs
