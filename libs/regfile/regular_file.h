#pragma once
// The one way a document is opened for reading: a regular file only (a FIFO
// or device is refused before it is opened and again on the open file, which
// may have been swapped meanwhile), opened without waiting on a FIFO, and
// never read past a cap the caller names. A link is followed; what it ends in
// must pass the same checks.
#include <cstdint>
#include <string>

namespace regfile {

// Error numbers beyond the system's: EISDIR (a folder), EINVAL (not a regular
// file, or a path holding NUL), EFBIG (larger than the cap).
struct FileRead {
  int err = 0;
  std::string bytes;
};

struct OpenFile {
  int fd = -1;  // blocking again, positioned at the start; the caller closes it
  int err = 0;
  uint64_t size = 0;
};

inline constexpr uint64_t kNoCap = UINT64_MAX;

// Opens for reading; fd -1 and err set on refusal.
OpenFile open_regular_file(const std::string& path, uint64_t cap = kNoCap);

// The whole content; bytes empty when err is set.
FileRead read_regular_file(const std::string& path, uint64_t cap);

// 0 when `path` names a regular file of at most `cap` bytes (opened and
// checked, then closed), else the refusal's error number.
int check_regular_file(const std::string& path, uint64_t cap = kNoCap);

}  // namespace regfile
