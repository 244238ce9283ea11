#pragma once
// Reading folders fast: whole batches of directory entries per system call,
// the entry kinds the system gives with them, and metadata reads of a large
// folder spread over a few threads. Links are never followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bm::fsops {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Opens a folder for enumeration. The starting folder of a command follows
// links (the user named it); folders met inside a walk never do.
UniqueFd open_folder(const char* path, bool follow_link);
UniqueFd open_subfolder(int parent_fd, const char* name);

// Entry kinds as the enumeration gives them (DT_* values).
inline constexpr unsigned char kind_unknown = 0;
inline constexpr unsigned char kind_dir = 4;
inline constexpr unsigned char kind_regular = 8;
inline constexpr unsigned char kind_link = 10;

// The names of one folder, in enumeration order, without "." and "..".
struct FolderNames {
  std::string bytes;            // every name NUL-terminated, back to back
  std::vector<size_t> starts;   // where each name begins in `bytes`
  std::vector<unsigned char> kinds;

  size_t size() const { return starts.size(); }
  const char* c_name(size_t i) const { return bytes.data() + starts[i]; }
  std::string_view name(size_t i) const {
    size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : bytes.size() - 1;
    return std::string_view(bytes).substr(starts[i], end - starts[i]);
  }
  void clear() {
    bytes.clear();
    starts.clear();
    kinds.clear();
  }
};

// Reads directory entries in large batches; one buffer serves a whole walk.
class FolderReader {
 public:
  explicit FolderReader(size_t buffer_bytes = 256 * 1024);
  // Appends every entry of the open folder to `out`. An enumeration error
  // ends the folder there; what was read stays in `out`.
  void read_all(int fd, FolderNames& out);

 private:
  std::unique_ptr<uint64_t[]> buffer_;  // 8-byte aligned, as the records need
  size_t bytes_;
};

// The metadata we read of an entry, without following a link.
inline constexpr unsigned entry_stat_mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
bool stat_entry(int dir_fd, const char* name, struct statx& out, unsigned mask = entry_stat_mask);

// Runs fn(begin, end) over [0, n): on the calling thread for small n, split
// over a few threads for large folders. Falls back to one thread when no
// thread can be started.
void for_each_chunk(size_t n, const std::function<void(size_t, size_t)>& fn);

// The kind of an entry: from the enumeration, or from its own metadata when
// the file system does not say (kind_unknown if that read fails too).
unsigned char entry_kind(int dir_fd, const FolderNames& names, size_t i);

}  // namespace bm::fsops
