#pragma once
// One interface for every place that is not a plain local folder: ZIP
// archives, SFTP and FTP servers, rclone remotes and file-system plug-ins,
// with the local disk as one more implementation.
//
// How a new family plugs in:
//   1. Derive from `FileSystem` and implement the seven verbs below over the
//      family's own client (a ZIP reader, an SFTP session, a plug-in's
//      exports). A verb does one thing on one path, tests `hooks.cancelled()`
//      inside long reads and writes, may report bytes through
//      `hooks.progress`, and answers the family's own error text in
//      `Error::message` (with a code from `vfs::codes` where one fits).
//   2. Say how the family's paths are joined (`child`) and which characters
//      separate names (`separators`); paths are the family's own strings and
//      reach its verbs as the engine built them.
//   3. Leave whole-tree work to `vfs_transfer.h`: it walks, applies the
//      conflict policy and the untrusted-name rule, writes each file under a
//      temporary name and renames it into place, moves, counts and reports
//      progress. A command body only parses its arguments, builds the two
//      file systems and turns the report into its reply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"

namespace bm::vfs {

// Error codes the engine looks at; a family may use others of its own.
namespace codes {
inline constexpr const char* kNotFound = "NOT_FOUND";
inline constexpr const char* kExists = "EXISTS";
inline constexpr const char* kCancelled = bm::kCancelledCode;
}  // namespace codes

enum class EntryKind {
  File,
  Folder,
  Link,   // a symbolic link, not followed (`stat` of the local disk)
  Other,  // devices, sockets and the like
};

struct Entry {
  std::string name;  // as the family gives it: untrusted until checked
  EntryKind kind = EntryKind::File;
  uint64_t size = 0;
  std::optional<int64_t> modified_ns;  // none when the family does not know
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The entries of one folder, "." and ".." left out.
  virtual Result<std::vector<Entry>> list(const std::string& dir, const JobHooks& hooks) = 0;
  // One entry, links not followed; a missing path answers `codes::kNotFound`.
  virtual Result<Entry> stat(const std::string& path, const JobHooks& hooks) = 0;
  // One folder; its parent exists. An entry already there answers `codes::kExists`.
  virtual Status mkdir(const std::string& path, const JobHooks& hooks) = 0;
  // One file, link or empty folder; never a folder with contents.
  virtual Status remove(const std::string& path, const JobHooks& hooks) = 0;
  // `remove` of an entry whose kind a listing already gave, so a family
  // that must look the kind up first can spare the round trip.
  virtual Status remove_as(const std::string& path, EntryKind kind, const JobHooks& hooks) {
    return remove(path, hooks);
  }
  // Renames or moves one entry within this file system. Without `replace`
  // an entry at `to` is kept and the answer is `codes::kExists`; with it a
  // file or link at `to` is replaced.
  virtual Status rename(const std::string& from, const std::string& to, bool replace,
                        const JobHooks& hooks) = 0;
  // Copies the file at `path` into the local file `local_file`, creating or
  // truncating it. A failure may leave part of it; the caller removes it.
  virtual Status read_to(const std::string& path, const std::string& local_file,
                         const JobHooks& hooks) = 0;
  // Copies the local file `local_file` to `path`, creating or truncating it.
  virtual Status write_from(const std::string& local_file, const std::string& path,
                            const JobHooks& hooks) = 0;

  // The path of `name` inside the folder `dir`.
  virtual std::string child(const std::string& dir, const std::string& name) const = 0;
  // Characters that separate names in this family's paths.
  virtual std::string_view separators() const { return "/"; }
  // The path as a local file path, when this file system is the local disk;
  // transfers then read and write it directly instead of through a copy.
  virtual std::optional<std::string> local_path(const std::string& path) const {
    return std::nullopt;
  }
  // `write_from` itself leaves either the old file or the whole new one (an
  // archive rewritten as a whole); otherwise transfers write a temporary
  // name and rename it into place.
  virtual bool writes_atomically() const { return false; }
};

}  // namespace bm::vfs
