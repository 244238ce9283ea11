#include "base/write_atomically.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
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

int write_all_at_start(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written, off_t(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    written += static_cast<size_t>(n);
  }
  return 0;
}

// Claims the blocks of `length` bytes before a byte of the old content
// changes: a full disk fails here and the file stays as it was. Where the
// file system cannot claim blocks, its free space is asked instead.
int reserve_space(int fd, uint64_t old_length, uint64_t length) {
  if (length <= old_length) return 0;
  if (::fallocate(fd, 0, 0, off_t(length)) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  struct statvfs fs_info {};
  if (::fstatvfs(fd, &fs_info) != 0) return errno;
  const uint64_t block = fs_info.f_frsize != 0 ? fs_info.f_frsize : fs_info.f_bsize;
  const uint64_t needed = length - old_length + block;  // the last block may be partly used
  return uint64_t(fs_info.f_bavail) * block >= needed ? 0 : ENOSPC;
}

// The file keeps its inode (its other names see the new content): the
// space is claimed first, then the bytes overwrite the old ones and the
// length is set. Only a regular file is written; a FIFO is never waited on.
Status write_in_place(const fs::path& file, std::string_view bytes) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return failure(errno == ENXIO ? EINVAL : errno);
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (err == 0) {
    err = reserve_space(fd, uint64_t(st.st_size), bytes.size());
    // A claim that failed half way may have lengthened the file.
    if (err != 0) (void)::ftruncate(fd, st.st_size);
  }
  if (err == 0) err = write_all_at_start(fd, bytes);
  if (err == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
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
  // A FIFO or device in the file's place is refused, never waited on.
  if (exists && !S_ISREG(old.st_mode)) return failure(EINVAL);
  if (exists && old.st_nlink > 1) return write_in_place(*file, bytes);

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

namespace {

// The folder a path lies in, links and "." resolved; empty when it cannot be.
fs::path resolved_folder(const fs::path& folder) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(folder, ec);
  return ec ? fs::path() : real;
}

}  // namespace

Status check_stays_in_folder(const fs::path& path) {
  if (has_nul(path.native())) return failure(EINVAL);
  auto file = final_target(path);
  if (!file) return failure(errno);
  if (*file != path) {
    const fs::path home = resolved_folder(path.parent_path());
    if (home.empty() || resolved_folder(file->parent_path()) != home) {
      return Error::msg(kLinkLeavesFolder + path.string());
    }
  }
  return {};
}

Status write_document_in_folder(const fs::path& folder, const std::string& name, std::string_view bytes) {
  const fs::path path = folder / name;
  if (auto stays = check_stays_in_folder(path); !stays) return stays;
  return write_atomically(path, bytes);
}

}  // namespace bm
