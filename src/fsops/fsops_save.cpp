#include "fsops/fsops_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "fsops/fsops_walk.h"
#include "fsops/fsops_write_util.h"
#include "shell/os_error.h"

namespace bm::fsops {
namespace {

constexpr int kMaxLinkHops = 40;

Failure failure_of(int err) { return Failure{os_error_text(err)}; }

// The file a save lands in: the end of a chain of symbolic links (which may
// not exist yet), or the path itself.
std::string save_target(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    if (target.front() != '/') target = join_path(parent_of(current).value_or(""), target);
    current = target;
  }
  return current;  // a loop: the open below reports it
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure_of(errno);
    if (n == 0) return Failure{"failed to write whole buffer"};
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

Status write_in_place(const std::string& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return failure_of(errno);
  if (auto failed = write_all(fd.get(), bytes)) return failed;
  if (::close(fd.release()) != 0) return failure_of(errno);
  return std::nullopt;
}

// The temporary file takes the old file's mode and, where allowed, owner.
void copy_identity(int fd, const struct stat& old) {
  ::fchmod(fd, old.st_mode & 07777);
  if (::geteuid() == 0) (void)::fchown(fd, old.st_uid, old.st_gid);
}

Status write_through_temporary(UniqueFd fd, const std::string& target, const std::string& temp,
                               const std::optional<struct stat>& old, std::string_view bytes) {
  Status failed = write_all(fd.get(), bytes);
  if (!failed) {
    if (old) copy_identity(fd.get(), *old);
    if (::fsync(fd.get()) != 0) failed = failure_of(errno);
  }
  if (::close(fd.release()) != 0 && !failed) failed = failure_of(errno);
  if (!failed && ::rename(temp.c_str(), target.c_str()) != 0) failed = failure_of(errno);
  if (failed) ::unlink(temp.c_str());
  return failed;
}

bool folder_refuses_new_files(int err) { return err == EACCES || err == EPERM; }

}  // namespace

Status save_file(const std::string& path, std::string_view bytes) {
  if (has_nul(path)) return failure_of(EINVAL);
  std::string target = save_target(path);
  std::optional<struct stat> old = stat_follow(target);
  // Other hard links or a special file (a device, a pipe) must see the
  // change itself: a rename would cut them off or replace them.
  if (old && (old->st_nlink > 1 || !S_ISREG(old->st_mode))) return write_in_place(target, bytes);
  std::string temp = temp_name_beside(target, "save");
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    if (folder_refuses_new_files(errno)) return write_in_place(target, bytes);
    return failure_of(errno);
  }
  return write_through_temporary(std::move(fd), target, temp, old, bytes);
}

}  // namespace bm::fsops
