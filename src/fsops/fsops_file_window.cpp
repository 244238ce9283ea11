/*
 * Opens a path, takes the size from the open descriptor, clamps the offset to it and reads up to
 * the limit. Size and bytes come from the same descriptor, so they describe one file even if the
 * path is replaced meanwhile. A NUL in the path is refused first because c_str() would end the
 * name there.
 */
#include "fsops/fsops_file_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fsops/fsops_entry.h"
#include "fsops/fsops_walk.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

// A pipe without data must not hold the caller: only regular files (and
// devices, which answer at once) are read blocking.
UniqueFd open_for_reading(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return fd;
  struct stat st;
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

uint64_t size_of(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

Result<FileWindow> read_file_window(const std::string& path, uint64_t offset, uint64_t limit) {
  if (has_nul(path)) return Error::msg("파일 열기 실패: " + nul_path_error_text());
  UniqueFd fd = open_for_reading(path);
  if (!fd.valid()) return Error::msg("파일 열기 실패: " + os_error_text(errno));
  FileWindow window;
  window.total = size_of(fd.get());
  // An offset past the end becomes the end: total 100 and offset 250 give position 100 and no
  // bytes.
  window.position = std::min(offset, window.total);
  // A source reporting size 0 skips the seek, which a pipe would refuse.
  if (window.position > 0 && ::lseek(fd.get(), static_cast<off_t>(window.position), SEEK_SET) < 0) {
    return Error::msg(os_error_text(errno));
  }
  window.bytes.resize(limit);
  size_t filled = 0;
  // One read may return less than asked, so only the limit or end of file stops the loop.
  while (filled < limit) {
    ssize_t got = ::read(fd.get(), window.bytes.data() + filled, limit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error::msg(os_error_text(errno));
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  window.bytes.resize(filled);
  return window;
}

}  // namespace bm::fsops
