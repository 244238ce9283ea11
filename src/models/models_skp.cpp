#include "models/models_skp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "skp/skp_mesh.h"

namespace bm {

Reply read_model_file(const std::string& path, std::string& bytes) {
  if (has_nul(path)) return Reply::fail(os_error_text(EINVAL));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Reply::fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return Reply::fail(os_error_text(err));
  }
  bytes.clear();
  bytes.reserve(size_t(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      ::close(fd);
      return Reply::fail(os_error_text(err));
    }
    if (got == 0) break;
    bytes.append(buffer, size_t(got));
  }
  ::close(fd);
  return Reply::ok();
}

Reply skp_mesh(const std::string& path) {
  std::string bytes;
  if (Reply read = read_model_file(path, bytes); read.is_error()) return read;
  auto mesh = skp::build_skp_mesh(std::move(bytes));
  if (!mesh) return Reply::fail(mesh.error.text);
  return Reply::raw(std::move(*mesh));
}

}  // namespace bm
