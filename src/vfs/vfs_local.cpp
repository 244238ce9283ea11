/*
 * Carries out the file system verbs on the local disk with plain POSIX calls and turns each errno
 * into an `Error`. Paths pass the NUL check first, then one or two system calls do the work.
 * `list` and `stat` follow links or not as `links_` says, while `remove` and `rename` look at the
 * name itself. `read_to` and `write_from` are the same chunked copy in two directions, and only
 * that copy looks at the hooks.
 */
#include "vfs/vfs_local.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/os_error.h"
#include "base/unique_fd.h"

namespace bm::vfs {

namespace {

constexpr size_t kChunk = 1u << 20;

// Only a missing and an already taken name get a code. `vfs_transfer.cpp` branches on both, so
// dropping one would turn a normal case into a failed transfer.
Error os_failure(int err) {
  if (err == ENOENT) return Error::coded(codes::kNotFound, os_error_text(err));
  if (err == EEXIST) return Error::coded(codes::kExists, os_error_text(err));
  return Error::msg(os_error_text(err));
}

// Paths holding a NUL byte are refused before any system call: the system
// would read them cut short, as another path.
bool refused(const std::string& path) { return has_nul(path); }

EntryKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

Entry entry_of(std::string name, const struct stat& st) {
  // Whole seconds are scaled before the rest is added: 2 s and 5 ns give 2'000'000'005.
  int64_t ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return Entry{std::move(name), kind_of(st.st_mode), static_cast<uint64_t>(st.st_size), ns};
}

Status write_all(int fd, const char* data, size_t size) {
  // A write may take fewer bytes than asked, so the pointer moves on and the rest goes again.
  // EINTR means nothing was written, and the same range is retried.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

// Copies the bytes of one file into another, created or truncated, testing
// the cancel flag between chunks.
Status copy_bytes(const std::string& from, const std::string& to, const JobHooks& hooks) {
  if (refused(from) || refused(to)) return os_failure(EINVAL);
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return os_failure(errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return os_failure(errno);
  // Opening a folder for reading succeeds, so it is caught here, before the target is created or
  // truncated.
  if (S_ISDIR(st.st_mode)) return os_failure(EISDIR);
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) return os_failure(errno);
  std::vector<char> buffer(kChunk);
  uint64_t done = 0;
  for (;;) {
    if (hooks.cancelled()) return Error::coded(codes::kCancelled, "cancelled");
    ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (n == 0) break;
    if (auto status = write_all(out.get(), buffer.data(), static_cast<size_t>(n)); !status) return status;
    done += static_cast<uint64_t>(n);
    // The total is the size seen at the start; a file growing meanwhile can push `done` past it.
    hooks.progress(to, done, static_cast<uint64_t>(st.st_size));
  }
  // Closed by hand, as some file systems report a failed write only at close. `release()` gives
  // the descriptor up, so it is not closed a second time.
  if (::close(out.release()) != 0) return os_failure(errno);
  return {};
}

}  // namespace

Result<std::vector<Entry>> LocalFileSystem::list(const std::string& dir, const JobHooks& hooks) {
  if (refused(dir)) return os_failure(EINVAL);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_failure(errno);
  // On success the stream owns `fd`, and `closedir` closes it. Until then `fd` also serves
  // `fstatat` below, so entries are looked up in the opened folder even if its path changes.
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    // Saved first, since `close` may overwrite errno.
    int err = errno;
    ::close(fd);
    return os_failure(err);
  }
  std::vector<Entry> entries;
  int flags = links_ == Links::Follow ? 0 : AT_SYMLINK_NOFOLLOW;
  while (struct dirent* e = ::readdir(stream)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // A link leading nowhere stays a link; an entry gone meanwhile is left out.
    if (::fstatat(fd, e->d_name, &st, flags) != 0 &&
        ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    entries.push_back(entry_of(std::string(name), st));
  }
  ::closedir(stream);
  return entries;
}

Result<Entry> LocalFileSystem::stat(const std::string& path, const JobHooks& hooks) {
  if (refused(path)) return os_failure(EINVAL);
  struct stat st {};
  // With `Links::Keep` the -1 forces the `lstat` below. With `Links::Follow` that `lstat` runs
  // only when `stat` failed, so a link leading nowhere is answered as a link.
  int rc = links_ == Links::Follow ? ::stat(path.c_str(), &st) : -1;
  if (rc != 0 && ::lstat(path.c_str(), &st) != 0) return os_failure(errno);
  auto slash = path.find_last_of('/');
  return entry_of(slash == std::string::npos ? path : path.substr(slash + 1), st);
}

Status LocalFileSystem::mkdir(const std::string& path, const JobHooks& hooks) {
  if (refused(path)) return os_failure(EINVAL);
  // The process umask narrows 0777. A name already taken answers `kExists`.
  if (::mkdir(path.c_str(), 0777) != 0) return os_failure(errno);
  return {};
}

Status LocalFileSystem::remove(const std::string& path, const JobHooks& hooks) {
  if (refused(path)) return os_failure(EINVAL);
  struct stat st {};
  // `lstat` keeps a link to a folder from being taken for the folder: the link itself is unlinked.
  // `rmdir` refuses a folder that still holds something.
  if (::lstat(path.c_str(), &st) != 0) return os_failure(errno);
  int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  if (rc != 0) return os_failure(errno);
  return {};
}

Status LocalFileSystem::rename(const std::string& from, const std::string& to, bool replace,
                               const JobHooks& hooks) {
  if (refused(from) || refused(to)) return os_failure(EINVAL);
  if (replace) {
    struct stat st {};
    // A folder is never replaced by a file.
    if (::lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return os_failure(EISDIR);
    if (::rename(from.c_str(), to.c_str()) != 0) return os_failure(errno);
    return {};
  }
  // The kernel checks and renames in one step, so no file can slip in between. A taken name gives
  // EEXIST, which `os_failure` turns into `kExists`.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return os_failure(err);
  // File systems without the flag: a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return os_failure(errno);
  ::unlink(from.c_str());
  return {};
}

Status LocalFileSystem::read_to(const std::string& path, const std::string& local_file,
                                const JobHooks& hooks) {
  return copy_bytes(path, local_file, hooks);
}

Status LocalFileSystem::write_from(const std::string& local_file, const std::string& path,
                                   const JobHooks& hooks) {
  return copy_bytes(local_file, path, hooks);
}

std::string LocalFileSystem::child(const std::string& dir, const std::string& name) const {
  std::string out = dir;
  // "/a" and "b" give "/a/b", "/" and "b" give "/b"; an empty `dir` gives the bare name, not a
  // path at the root.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  return out + name;
}

}  // namespace bm::vfs
