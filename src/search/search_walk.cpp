#include "search/search_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "base/path_codec.h"
#include "base/utf8.h"

namespace bm::search {
namespace {

using Clock = std::chrono::steady_clock;

int64_t millis_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Modification time in milliseconds since 1970; 0 before it.
int64_t modified_millis(const struct stat& st) {
  int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return ms < 0 ? 0 : ms;
}

// Closes a folder listing when the walk leaves it.
struct Listing {
  DIR* dir = nullptr;
  explicit Listing(int fd) : dir(fd < 0 ? nullptr : ::fdopendir(fd)) {
    if (dir == nullptr && fd >= 0) ::close(fd);
  }
  ~Listing() {
    if (dir != nullptr) ::closedir(dir);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
};

class Walk {
 public:
  Walk(AppHandle& app, SearchJob& job) : app_(app), job_(job), last_flush_(Clock::now()) {}

  void run() {
    path_ = job_.root;
    int fd = ::open(job_.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    stopped_ = !walk(fd, 0);
    flush();
  }
  uint64_t total() const { return total_; }
  bool stopped_early() const { return stopped_; }

 private:
  bool cancelled() const { return job_.cancel->load(std::memory_order_relaxed); }

  // Answers false when the search stops (cancelled or at the hit limit).
  bool walk(int fd, uint32_t depth) {
    if (cancelled()) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    Listing listing(fd);
    if (listing.dir == nullptr) return true;  // an unreadable folder counts as empty
    const int dir_fd = ::dirfd(listing.dir);
    const size_t base_length = path_.size();
    const bool needs_separator = !path_.empty() && path_.back() != '/';
    while (true) {
      errno = 0;
      struct dirent* entry = ::readdir(listing.dir);
      if (entry == nullptr) break;  // the end, or an error: the listing ends
      if (cancelled()) return false;
      const char* raw = entry->d_name;
      if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(dir_fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = IFTODT(st.st_mode);
      }
      path_.resize(base_length);
      if (needs_separator) path_ += '/';
      path_ += raw;
      if (!visit(dir_fd, raw, type, depth)) return false;
    }
    path_.resize(base_length);
    return true;
  }

  bool visit(int dir_fd, const char* raw, unsigned char type, uint32_t depth) {
    const bool is_dir = type == DT_DIR;
    std::string_view raw_name(raw);
    std::string lossy;
    std::string_view name = raw_name;
    if (!is_valid_utf8(raw_name)) name = lossy = utf8_lossy(raw_name);

    const bool candidate = !is_dir || (!job_.criteria.text && !job_.options.min_size && !job_.options.max_size);
    if (candidate && job_.criteria.name.matches(name)) {
      if (is_hit(dir_fd, raw, type, is_dir)) {
        if (!add_hit(raw_name, is_dir)) return false;
      }
    }
    if (!is_dir) return true;
    if (job_.options.max_depth && depth >= *job_.options.max_depth) return true;
    if (job_.criteria.name.excludes_folder(name)) return true;
    int fd = ::openat(dir_fd, raw, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return walk(fd, depth + 1);
  }

  bool is_hit(int dir_fd, const char* raw, unsigned char type, bool is_dir) {
    struct stat own {};
    if (::fstatat(dir_fd, raw, &own, AT_SYMLINK_NOFOLLOW) != 0) own = {};
    hit_size_ = static_cast<uint64_t>(own.st_size);
    hit_modified_ = modified_millis(own);
    const SearchOptions& o = job_.options;
    if (!is_dir && o.min_size && hit_size_ < *o.min_size) return false;
    if (!is_dir && o.max_size && hit_size_ > *o.max_size) return false;
    if (o.newer_than && hit_modified_ < *o.newer_than) return false;
    if (o.older_than && hit_modified_ > *o.older_than) return false;
    if (!job_.criteria.text) return true;
    return content_is_hit(dir_fd, raw, type);
  }

  // Only regular files (or links to them) are read: a pipe, a socket or a
  // device is never opened, so the walk cannot block or read without end.
  bool content_is_hit(int dir_fd, const char* raw, unsigned char type) {
    if (type == DT_LNK) {
      struct stat target;
      if (::fstatat(dir_fd, raw, &target, 0) != 0 || !S_ISREG(target.st_mode)) return false;
    } else if (type != DT_REG) {
      return false;
    }
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (type == DT_REG ? O_NOFOLLOW : 0);
    int fd = ::openat(dir_fd, raw, flags);
    if (fd < 0) return false;
    bool read_whole = read_file(fd);
    ::close(fd);
    if (!read_whole) return false;
    auto text = decode_content(buffer_, decoded_);
    return text && job_.criteria.text->is_hit(*text);
  }

  // The whole file into the buffer, at most the content cap.
  bool read_file(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > kContentCap) return false;
    buffer_.resize(size);
    size_t filled = 0;
    while (filled < size) {
      ssize_t n = ::read(fd, buffer_.data() + filled, size - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;  // the file shrank meanwhile
      filled += static_cast<size_t>(n);
    }
    buffer_.resize(filled);
    return true;
  }

  // Answers false when the hit limit is reached.
  bool add_hit(std::string_view raw_name, bool is_dir) {
    bm::Json hit = bm::Json::object();
    hit["path"] = encode_path(path_);
    hit["name"] = encode_path(raw_name);
    hit["isDir"] = is_dir;
    hit["size"] = hit_size_;
    hit["modified"] = hit_modified_;
    pending_.push_back(std::move(hit));
    ++total_;
    if (pending_.size() >= kBatchSize || millis_since(last_flush_) >= kBatchMillis) flush();
    return total_ < kHitLimit;
  }

  void flush() {
    if (pending_.empty()) return;
    bm::Json payload = bm::Json::object();
    payload["searchId"] = job_.id;
    payload["hits"] = std::move(pending_);
    pending_ = bm::Json::array();
    app_.emit("search-hit", payload);
    last_flush_ = Clock::now();
  }

  AppHandle& app_;
  SearchJob& job_;
  std::string path_;
  bm::Json pending_ = bm::Json::array();
  uint64_t total_ = 0;
  bool stopped_ = false;
  Clock::time_point last_flush_;
  uint64_t hit_size_ = 0;
  int64_t hit_modified_ = 0;
  std::string buffer_;
  std::string decoded_;
};

}  // namespace

void run_search(AppHandle& app, SearchJob job) {
  const auto start = Clock::now();
  Walk walk(app, job);
  walk.run();
  bm::Json done = bm::Json::object();
  done["searchId"] = job.id;
  done["total"] = walk.total();
  done["truncated"] = walk.stopped_early() && !job.cancel->load();
  done["elapsedMs"] = static_cast<uint64_t>(millis_since(start));
  app.emit("search-done", done);
}

}  // namespace bm::search
