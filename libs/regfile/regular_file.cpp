#include "regfile/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace regfile {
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

OpenFile refused(int err) {
  OpenFile out;
  out.err = err;
  return out;
}

}  // namespace

OpenFile open_regular_file(const std::string& path, uint64_t cap) {
  if (path.find('\0') != std::string::npos) return refused(EINVAL);
  // A device is not even opened (opening some has effects).
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return refused(errno);
  if (int err = refusal(named, cap)) return refused(err);
  // O_NONBLOCK: opening a FIFO with no writer must not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return refused(errno);
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : refusal(st, cap);
  // Reads of a regular file never wait; the flag is dropped for callers
  // that hand the descriptor to a library expecting a plain one.
  if (err == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
  if (err != 0) {
    ::close(fd);
    return refused(err);
  }
  OpenFile out;
  out.fd = fd;
  out.size = uint64_t(st.st_size);
  return out;
}

FileRead read_regular_file(const std::string& path, uint64_t cap) {
  FileRead out;
  OpenFile file = open_regular_file(path, cap);
  if (file.fd < 0) {
    out.err = file.err;
    return out;
  }
  out.err = read_capped(file.fd, file.size, cap, out.bytes);
  ::close(file.fd);
  if (out.err != 0) std::string().swap(out.bytes);
  return out;
}

int check_regular_file(const std::string& path, uint64_t cap) {
  OpenFile file = open_regular_file(path, cap);
  if (file.fd >= 0) ::close(file.fd);
  return file.err;
}

}  // namespace regfile
