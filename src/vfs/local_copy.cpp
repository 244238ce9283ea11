#include "vfs/local_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <limits>
#include <vector>

#include "base/os_error.h"
#include "base/xattrs.h"
#include "vfs/local_paths.h"

namespace bm::vfs {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error a late write may surface only here.
  int close_checked() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

mode_t process_umask() {
  // Read once from /proc: umask() itself would change it under other threads.
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return static_cast<mode_t>(022);
  }();
  return mask;
}

// Cloning is tried until a file system says it cannot; then not again for
// sources on that device.
std::atomic<dev_t> clone_unsupported_dev{static_cast<dev_t>(-1)};

Error os_failure(int err) { return Error::msg(os_error_text(err)); }

Error cancelled_copy() { return Error::coded(kCopyCancelled, "cancelled"); }

bool is_unsupported(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
         err == EPERM || err == ETXTBSY;
}

constexpr off_t kSmallFile = 64 * 1024;

struct Copier {
  int in;
  int out;
  const ByteCopyControl& control;

  bool stopped() const { return control.stop && control.stop(); }

  // Copies [offset, end) in the kernel, chunk by chunk; falls back to reading
  // and writing where the kernel cannot, and reads on to the end of the source
  // when the kernel stops early (a file that grew, a pseudo file).
  Status kernel_range(off_t offset, off_t end) {
    while (offset < end) {
      if (offset > 0 && stopped()) return cancelled_copy();
      uint64_t want = std::min<uint64_t>(control.chunk_bytes, static_cast<uint64_t>(end - offset));
      loff_t in_off = offset, out_off = offset;
      ssize_t n = ::copy_file_range(in, &in_off, out, &out_off, want, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (is_unsupported(errno)) return read_write_range(offset, end);
        return os_failure(errno);
      }
      if (n == 0) return read_write_range(offset, std::numeric_limits<off_t>::max());
      offset += n;
    }
    return {};
  }

  // Reads and writes [offset, end), or up to the end of the source.
  Status read_write_range(off_t offset, off_t end) {
    // One buffer per thread: a fresh megabyte per file costs more than a
    // small file's copy.
    thread_local std::vector<char> buffer(1u << 20);
    uint64_t since_check = 0;
    while (offset < end) {
      size_t want = std::min<uint64_t>(buffer.size(), static_cast<uint64_t>(end - offset));
      ssize_t n = ::pread(in, buffer.data(), want, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        return os_failure(errno);
      }
      if (n == 0) return {};
      for (ssize_t written = 0; written < n;) {
        ssize_t w = ::pwrite(out, buffer.data() + written, n - written, offset + written);
        if (w < 0) {
          if (errno == EINTR) continue;
          return os_failure(errno);
        }
        written += w;
      }
      offset += n;
      since_check += n;
      if (since_check >= control.chunk_bytes && offset < end) {
        since_check = 0;
        if (stopped()) return cancelled_copy();
      }
    }
    return {};
  }

  // A sparse source: only its data extents are copied, holes stay holes.
  Status data_extents(off_t size) {
    off_t offset = 0;
    while (offset < size) {
      off_t data = ::lseek(in, offset, SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) break;  // only a hole remains
        return kernel_range(offset, size);
      }
      off_t hole = ::lseek(in, data, SEEK_HOLE);
      if (hole < 0) hole = size;
      if (auto failure = kernel_range(data, hole); !failure) return failure;
      offset = hole;
    }
    if (::ftruncate(out, size) != 0) return os_failure(errno);
    return {};
  }

  Status data(const struct stat& st) {
    // Some pseudo files report no size yet have content: read to the end.
    if (st.st_size == 0) return read_write_range(0, std::numeric_limits<off_t>::max());
    if (clone_unsupported_dev.load(std::memory_order_relaxed) != st.st_dev) {
      if (::ioctl(out, FICLONE, in) == 0) return {};
      if (errno == EOPNOTSUPP || errno == ENOTTY || errno == ENOSYS || errno == EINVAL) {
        clone_unsupported_dev.store(st.st_dev, std::memory_order_relaxed);
      }
    }
    bool sparse = static_cast<off_t>(st.st_blocks) * 512 < st.st_size;
    if (sparse) return data_extents(st.st_size);
    // A small file is one read and one write; the kernel's copy sets up more
    // than that for each call.
    if (st.st_size <= kSmallFile) return read_write_range(0, st.st_size);
    return kernel_range(0, st.st_size);
  }

  void extended_attributes() { bm::copy_extended_attributes(in, out); }
};

}  // namespace

const char* FileAt::name() const {
  if (dir == AT_FDCWD) return path.c_str();
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

int rename_into_place(const FileAt& from, const FileAt& to, Placement placement) {
  if (placement == Placement::Replace) {
    return ::renameat(from.dir, from.name(), to.dir, to.name()) == 0 ? 0 : errno;
  }
  if (::renameat2(from.dir, from.name(), to.dir, to.name(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  // The file system cannot refuse to replace: a hard link can, where links exist.
  if (::linkat(from.dir, from.name(), to.dir, to.name(), 0) == 0) {
    ::unlinkat(from.dir, from.name(), 0);
    return 0;
  }
  err = errno;
  if (err == EEXIST) return err;
  struct stat st {};
  if (::fstatat(to.dir, to.name(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(from.dir, from.name(), to.dir, to.name()) == 0 ? 0 : errno;
}

int rename_into_place(const std::string& from, const std::string& to, Placement placement) {
  return rename_into_place(FileAt{AT_FDCWD, from}, FileAt{AT_FDCWD, to}, placement);
}

int claim_free_name(std::string& target, const NextFreeName& next_free,
                    const std::function<int(const std::string&)>& claim) {
  // Each refusal means the name exists now, so the walk moves on; the bound
  // only guards against names that keep vanishing and reappearing.
  for (int attempt = 0;; ++attempt) {
    int err = claim(target);
    if (err != EEXIST || !next_free || attempt == 100000) return err;
    auto next = next_free();
    if (!next) return EEXIST;
    target = std::move(*next);
  }
}

namespace {

// Where the bytes go before they take the target's name: an unnamed file in
// the target's folder (O_TMPFILE, linked in only when complete, so not even a
// kill leaves a partial file), else a named temporary file renamed in.
struct Staging {
  Fd fd;
  FileAt temp{AT_FDCWD, {}};  // no path for an unnamed file
};

std::atomic<bool> unnamed_unsupported{false};
std::atomic<bool> link_through_proc{false};

int open_unnamed(const FileAt& dst, mode_t mode) {
  constexpr int kFlags = O_TMPFILE | O_WRONLY | O_CLOEXEC;
  if (dst.dir != AT_FDCWD) return ::openat(dst.dir, ".", kFlags, mode);
  std::string dir = parent_folder(dst.path).value_or(".");
  return ::open(dir.empty() ? "." : dir.c_str(), kFlags, mode);
}

int open_staging(Staging& staging, const FileAt& dst, mode_t mode, bool unnamed) {
  if (unnamed && !unnamed_unsupported.load(std::memory_order_relaxed)) {
    int fd = open_unnamed(dst, mode);
    if (fd >= 0) {
      staging.fd = Fd(fd);
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    unnamed_unsupported.store(true, std::memory_order_relaxed);
  }
  int fd = -1;
  staging.temp.dir = dst.dir;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    staging.temp.path = temp_name_beside(dst.path, "copy");
    fd = ::openat(staging.temp.dir, staging.temp.name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  staging.fd = Fd(fd);
  return 0;
}

// Gives an unnamed file its name; never replaces an entry (EEXIST).
int link_unnamed(int fd, const FileAt& dst) {
  if (!link_through_proc.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", dst.dir, dst.name(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return errno;
    link_through_proc.store(true, std::memory_order_relaxed);
  }
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), dst.dir, dst.name(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// A replacement: the whole file gets a fresh temporary name and is renamed
// over the target at once; a kill can only catch that instant.
int link_unnamed_over(int fd, const FileAt& dst) {
  int err = EEXIST;
  for (int attempt = 0; err == EEXIST && attempt < 8; ++attempt) {
    FileAt temp{dst.dir, temp_name_beside(dst.path, "copy")};
    err = link_unnamed(fd, temp);
    if (err != 0) continue;
    err = rename_into_place(temp, dst, Placement::Replace);
    if (err != 0) ::unlinkat(temp.dir, temp.name(), 0);
    return err;
  }
  return err;
}

int publish(Staging& staging, FileAt& dst, Placement placement, const NextFreeName& next_free) {
  if (staging.temp.path.empty()) {
    int err = placement == Placement::Replace
                  ? link_unnamed_over(staging.fd.get(), dst)
                  : claim_free_name(dst.path, next_free, [&staging, &dst](const std::string&) {
                      return link_unnamed(staging.fd.get(), dst);
                    });
    int close_err = staging.fd.close_checked();
    return err != 0 ? err : close_err;
  }
  if (int err = staging.fd.close_checked(); err != 0) return err;
  return claim_free_name(dst.path, next_free, [&staging, &dst, placement](const std::string&) {
    return rename_into_place(staging.temp, dst, placement);
  });
}

}  // namespace

Status copy_file_atomically(const FileAt& src, FileAt& dst, Placement placement,
                            const ByteCopyControl& control, const NextFreeName& next_free) {
  if (control.stop && control.stop()) return cancelled_copy();
  // O_NONBLOCK keeps a named pipe from hanging the job; it is refused below.
  Fd in(::openat(src.dir, src.name(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (in.get() < 0) return os_failure(errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return os_failure(errno);
  if (S_ISDIR(st.st_mode)) return os_failure(EISDIR);
  if (!S_ISREG(st.st_mode)) return os_failure(EOPNOTSUPP);

  mode_t mode = st.st_mode & 07777;
  Staging staging;
  if (int err = open_staging(staging, dst, mode & 0777, control.unnamed_staging); err != 0) return os_failure(err);

  Copier copier{in.get(), staging.fd.get(), control};
  Status copied = copier.data(st);
  if (copied) {
    copier.extended_attributes();
    if (mode != (mode & 0777 & ~process_umask()) && ::fchmod(staging.fd.get(), mode) != 0) {
      copied = os_failure(errno);
    }
  }
  if (copied) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(staging.fd.get(), times) != 0) copied = os_failure(errno);
  }
  if (copied) {
    if (int err = publish(staging, dst, placement, next_free); err != 0) copied = os_failure(err);
  }
  if (!copied && !staging.temp.path.empty()) ::unlinkat(staging.temp.dir, staging.temp.name(), 0);
  return copied;
}

Status copy_file_atomically(const std::string& src, std::string& dst, Placement placement,
                            const ByteCopyControl& control, const NextFreeName& next_free) {
  FileAt to{AT_FDCWD, std::move(dst)};
  Status copied = copy_file_atomically(FileAt{AT_FDCWD, src}, to, placement, control, next_free);
  dst = std::move(to.path);
  return copied;
}

}  // namespace bm::vfs
