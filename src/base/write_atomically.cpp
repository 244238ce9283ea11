#include "base/write_atomically.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "base/os_error.h"
#include "base/paths.h"
#include "base/xattrs.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit (ELOOP)

Status failure(int err) { return Error::msg(os_error_text(err)); }

// The file a write to `path` lands in: links followed to their final target,
// which need not exist yet. nullopt with errno set when a link cannot be read
// or the chain is too long.
std::optional<fs::path> final_target(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    fs::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

int write_all(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing would spin forever; take it as an I/O error.
    if (n == 0) return EIO;
    written += static_cast<size_t>(n);
  }
  return 0;
}

// Writes and flushes, then closes `fd` in every case; 0 or the error number.
int fill_and_close(int fd, std::string_view bytes) {
  int err = write_all(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

Status write_in_place(const fs::path& file, std::string_view bytes) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failure(errno);
  int err = fill_and_close(fd, bytes);
  return err == 0 ? Status() : failure(err);
}

fs::path temp_beside(const fs::path& file) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  return dir / temp_file_name("write");
}

bool folder_refuses(int err) { return err == EACCES || err == EPERM || err == EROFS; }

}  // namespace

Status write_atomically(const fs::path& path, std::string_view bytes) {
  if (has_nul(path.native())) return failure(EINVAL);
  auto file = final_target(path);
  if (!file) return failure(errno);
  struct stat old {};
  bool exists = ::stat(file->c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return failure(EISDIR);
  if (exists && (old.st_nlink > 1 || !S_ISREG(old.st_mode))) return write_in_place(*file, bytes);

  const fs::path temp = temp_beside(*file);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    return folder_refuses(err) ? write_in_place(*file, bytes) : failure(err);
  }
  if (exists) {
    // The owner only where we may (we own the file, or run privileged).
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)::fchmod(fd, old.st_mode & 07777);
    // The comment and tags of the file live in its attributes: they stay.
    int in = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
      copy_extended_attributes(in, fd);
      ::close(in);
    }
  }
  int err = fill_and_close(fd, bytes);
  if (err == 0 && ::rename(temp.c_str(), file->c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return failure(err);
  }
  return {};
}

}  // namespace bm
