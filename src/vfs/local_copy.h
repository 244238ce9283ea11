#pragma once
// Copies one file into place: the data goes to a temporary file beside the
// target (cloned, copied in the kernel, holes kept, or read and written), gets
// the source's mode, extended attributes and times, and is renamed over the
// target only when complete. A failure, a cancel or a kill leaves no
// temporary file, so the target is either untouched or the whole new copy.
#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace bm::vfs {

enum class Placement {
  Fresh,    // nothing may be at the target: never replaces what appears there
  Replace,  // the entry at the target (file or link, never a folder) is replaced
};

// The code of a copy abandoned because `stop` said so; other failures carry
// the system's error text and no code.
inline constexpr const char* kCopyCancelled = "CANCELLED";

// How local copies of trees run.
struct LocalCopyOptions {
  uint64_t chunk_bytes = 8u << 20;  // bytes copied between two cancel tests
  unsigned threads = 0;             // 0: chosen by the job's size; 1: all on the caller's thread
  uint32_t max_numbered_name = 99999;
};

struct ByteCopyControl {
  uint64_t chunk_bytes = 8u << 20;
  std::function<bool()> stop;  // true: abandon the copy
  // false: the bytes go to a named temporary file even where the file system
  // offers unnamed ones (what happens anyway where it does not).
  bool unnamed_staging = true;
};

// For a target that is a free name ("x (2).txt"): when another job takes
// the name first, the next free one; none when every name is taken.
using NextFreeName = std::function<std::optional<std::string>()>;

// A file named relative to an open folder, so that each call resolves one
// name instead of the whole path: `dir` is the folder's descriptor (AT_FDCWD:
// none, the path is resolved as given) and `path` the whole path, whose last
// part is the name in `dir`. The whole path serves messages and events.
struct FileAt {
  int dir;
  std::string path;

  // The name to hand to the *at calls.
  const char* name() const;
};

// `dst` ends as the name actually used (only `next_free` changes it).
Status copy_file_atomically(const FileAt& src, FileAt& dst, Placement placement,
                            const ByteCopyControl& control, const NextFreeName& next_free = {});
Status copy_file_atomically(const std::string& src, std::string& dst, Placement placement,
                            const ByteCopyControl& control, const NextFreeName& next_free = {});

// Renames `from` to `to`; with Placement::Fresh an entry at `to` is never
// replaced (EEXIST). Answers 0 or the error number.
int rename_into_place(const FileAt& from, const FileAt& to, Placement placement);
int rename_into_place(const std::string& from, const std::string& to, Placement placement);

// Runs `claim` (0 or an error number) on `target` and, while the name turns
// out to be taken (EEXIST), on the next free name; `target` ends as the name
// claimed or last tried.
int claim_free_name(std::string& target, const NextFreeName& next_free,
                    const std::function<int(const std::string&)>& claim);

}  // namespace bm::vfs
