#include "board/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"

namespace bm {
namespace {

// Reads to the end; EFBIG when the file grows past `cap` while read.
int read_capped(int fd, uint64_t expected, uint64_t cap, std::string& bytes) {
  bytes.reserve(expected);
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (bytes.size() + uint64_t(n) > cap) return EFBIG;
    bytes.append(buf, size_t(n));
  }
}

int refusal(const struct stat& st, uint64_t cap) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (uint64_t(st.st_size) > cap) return EFBIG;
  return 0;
}

}  // namespace

FileRead read_regular_file(const std::string& path, uint64_t cap) {
  FileRead out;
  if (has_nul(path)) {
    out.err = EINVAL;
    return out;
  }
  // A device is not even opened (opening some has effects); the check is
  // made again on the open file, which may have been swapped meanwhile.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    out.err = errno;
    return out;
  }
  out.err = refusal(named, cap);
  if (out.err != 0) return out;
  // O_NONBLOCK: opening a FIFO with no writer must not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    out.err = errno;
    return out;
  }
  struct stat st {};
  out.err = ::fstat(fd, &st) != 0 ? errno : refusal(st, cap);
  if (out.err == 0) out.err = read_capped(fd, uint64_t(st.st_size), cap, out.bytes);
  ::close(fd);
  if (out.err != 0) out.bytes.clear();
  return out;
}

}  // namespace bm
