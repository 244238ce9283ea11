#include "search/search_content.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "search/search_walk.h"

namespace bm::search {

namespace {

// Modification time in milliseconds since 1970; 0 before it.
int64_t modified_millis(const struct stat& st) {
  int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return ms < 0 ? 0 : ms;
}

// Files up to this size are read with one call where a short read is the
// end, so that most files need no size query.
constexpr size_t kFirstRead = 64 * 1024;
// A larger file is read in slices of this size, with a look at the stop
// flag before each.
constexpr size_t kReadSlice = 1024 * 1024;

ssize_t read_retrying(int fd, char* into, size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, into, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

bool passes_filters(int dir_fd, const char* raw, bool is_dir, const SearchOptions& o, EntryFacts& facts) {
  struct stat own {};
  if (::fstatat(dir_fd, raw, &own, AT_SYMLINK_NOFOLLOW) != 0) own = {};
  facts.size = static_cast<uint64_t>(own.st_size);
  facts.modified = modified_millis(own);
  if (!is_dir && o.min_size && facts.size < *o.min_size) return false;
  if (!is_dir && o.max_size && facts.size > *o.max_size) return false;
  if (o.newer_than && facts.modified < *o.newer_than) return false;
  if (o.older_than && facts.modified > *o.older_than) return false;
  return true;
}

bool reads_end_short(int dir_fd, const char* path) {
  struct statfs fs;
  if ((path != nullptr ? ::statfs(path, &fs) : ::fstatfs(dir_fd, &fs)) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case 0x2FC12FC1:  // ZFS
      return true;
    default:
      return false;
  }
}

// A pipe, a socket or a device is never opened, so a search cannot block or
// read without end.
bool ContentTester::is_hit(int dir_fd, const char* raw, unsigned char type, EntryFacts* facts,
                           bool short_read_ends) {
  if (type == DT_LNK) {
    struct stat target;
    if (::fstatat(dir_fd, raw, &target, 0) != 0 || !S_ISREG(target.st_mode)) return false;
  } else if (type != DT_REG) {
    return false;
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (type == DT_REG ? O_NOFOLLOW : 0);
  int fd = ::openat(dir_fd, raw, flags);
  if (fd < 0) return false;
  bool hit = false;
  if (read_file(fd, short_read_ends)) {
    auto text = decode_content(content(), decoded_);
    hit = text && matcher_.is_hit(*text) && !stopped();
  }
  // What was read without a look-up is a hit only from a regular file.
  if (hit && !opened_known_) hit = look_up_opened(fd);
  ::close(fd);
  if (hit && facts != nullptr && type == DT_REG) *facts = opened_;
  return hit;
}

bool ContentTester::look_up_opened(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  opened_ = EntryFacts{static_cast<uint64_t>(st.st_size), modified_millis(st)};
  opened_known_ = true;
  return true;
}

char* ContentTester::room_for(size_t size) {
  if (size > capacity_) {
    const size_t grown = std::max(size, std::min<size_t>(capacity_ * 2, kContentCap));
    std::unique_ptr<char[]> larger(new char[grown]);
    if (length_ > 0) std::memcpy(larger.get(), buffer_.get(), length_);
    buffer_ = std::move(larger);
    capacity_ = grown;
  }
  return buffer_.get();
}

// The whole file into the buffer, at most the content cap; the size the
// system reports for the file is what is read.
bool ContentTester::read_file(int fd, bool short_read_ends) {
  length_ = 0;
  opened_known_ = false;
  if (stopped()) return false;
  if (short_read_ends) {
    ssize_t n = read_retrying(fd, room_for(kFirstRead), kFirstRead);
    if (n < 0) return false;
    length_ = static_cast<size_t>(n);
    if (length_ < kFirstRead) return true;
  }
  if (!look_up_opened(fd) || opened_.size > kContentCap) return false;
  char* into = room_for(opened_.size);
  while (length_ < opened_.size) {
    if (stopped()) return false;
    ssize_t n = read_retrying(fd, into + length_, std::min(opened_.size - length_, kReadSlice));
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank meanwhile
    length_ += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace bm::search
