#pragma once
// Files the board module reads whole: a board, a picture it links, a canvas
// document. Only regular files, opened without waiting on a FIFO or device.
#include <cstdint>
#include <string>

namespace bm {

struct FileRead {
  int err = 0;  // the system's error number; EISDIR, EINVAL (not a regular file), EFBIG (over the cap)
  std::string bytes;
};

FileRead read_regular_file(const std::string& path, uint64_t cap);

}  // namespace bm
