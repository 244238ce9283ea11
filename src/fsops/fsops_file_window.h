#pragma once
// One window of a file: opened, sized, positioned and read up to a limit.
// Shared by the text and hex readers.
#include <cstdint>
#include <string>

#include "base/result.h"

namespace bm::fsops {

struct FileWindow {
  std::string bytes;
  uint64_t total = 0;     // the file's size; 0 when it cannot be read
  uint64_t position = 0;  // the offset used: the one asked for, at most `total`
};

// Failures: "파일 열기 실패: {}" when the file cannot be opened, the system's
// text alone when the seek or a read fails.
Result<FileWindow> read_file_window(const std::string& path, uint64_t offset, uint64_t limit);

}  // namespace bm::fsops
