#pragma once
// What every format's fuzz target does with its input: the reader's sniff on
// the first bytes, its preview and its metadata on a file holding the input,
// as the thumbnail commands call them.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/format_table.h"

// The input as a file: a memory file, opened afresh through /proc by the reader.
inline std::string fuzz_input_file(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("format-input", MFD_CLOEXEC);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size)) __builtin_trap();
  return "/proc/self/fd/" + std::to_string(fd);
}

inline int fuzz_format(void (*register_format)(formats::FormatTable&), const uint8_t* data, size_t size) {
  static const formats::FormatTable table = [register_format] {
    formats::FormatTable formats;
    register_format(formats);
    return formats;
  }();
  const std::string path = fuzz_input_file(data, size);
  const std::string_view head(reinterpret_cast<const char*>(data), std::min(size, formats::kSniffBytes));
  for (const formats::Format& format : table.formats()) {
    (void)format.sniff(head);
    if (format.preview) (void)format.preview(path, {});
    if (format.metadata) (void)format.metadata(path);
  }
  return 0;
}
