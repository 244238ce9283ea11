// libFuzzer target for one reader of the table of formats, called as the
// thumbnail commands call it: its sniff on the first bytes, its preview and
// its metadata on a file holding the input. The build includes the reader's
// header first and names its registration in FUZZ_REGISTER.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const formats::FormatTable& table() {
  static const formats::FormatTable table = [] {
    formats::FormatTable formats;
    formats::FUZZ_REGISTER(formats);
    return formats;
  }();
  return table;
}

// The input as a file: a memory file, opened afresh through /proc by the reader.
std::string input_file(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("format-input", MFD_CLOEXEC);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size)) __builtin_trap();
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = input_file(data, size);
  const std::string_view head(reinterpret_cast<const char*>(data), std::min(size, formats::kSniffBytes));
  for (const formats::Format& format : table().formats()) {
    (void)format.sniff(head);
    if (format.preview) (void)format.preview(path, {});
    if (format.metadata) (void)format.metadata(path);
  }
  return 0;
}
