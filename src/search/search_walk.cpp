#include "search/search_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>

#include "base/path_codec.h"
#include "base/utf8.h"
#include "search/search_content.h"
#include "search/search_pool.h"

namespace bm::search {
namespace {

using Clock = std::chrono::steady_clock;

int64_t millis_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Entries handed to the content pool and not yet taken back, and folders
// held open for them, at most: a bound on memory and descriptors while the
// walk runs ahead of the reading.
constexpr size_t kMostWaiting = 16384;
constexpr size_t kMostFoldersHeld = 64;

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
    if (job_.criteria.text) {
      pool_ = std::make_unique<ContentPool>(job_.options, std::move(*job_.criteria.text), job_.cancel,
                                            ContentPool::default_threads());
    }
    path_ = job_.root;
    int fd = ::open(job_.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    stopped_ = !walk(fd, 0);
    // What the pool still holds was met before the walk ended; after the
    // hit limit it holds nothing.
    if (pool_ && !take_back_tested(pool_->waiting())) stopped_ = true;
    pool_.reset();
    flush();
  }
  uint64_t total() const { return total_; }
  bool stopped_early() const { return stopped_; }

 private:
  bool cancelled() const { return job_.cancel->load(std::memory_order_relaxed); }

  // Answers false when the search stops (cancelled or at the hit limit).
  // `path_` holds the folder's path meanwhile.
  bool walk(int fd, uint32_t depth) {
    if (cancelled()) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    Listing listing(fd);
    if (listing.dir == nullptr) return true;  // an unreadable folder counts as empty
    ListedFolder folder;
    folder.serial = ++folders_listed_;
    folder.fd = ::dirfd(listing.dir);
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
        if (::fstatat(folder.fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = IFTODT(st.st_mode);
      }
      if (!visit(folder, raw, type, depth)) return false;
    }
    // Hits found while this folder was listed go out before the walk moves
    // on through a stretch that may hold no candidates.
    if (!pool_ || pool_->waiting() == 0) return true;
    pool_->submit_if_old();
    return take_back_tested(0);
  }

  bool visit(ListedFolder& folder, const char* raw, unsigned char type, uint32_t depth) {
    const bool is_dir = type == DT_DIR;
    std::string_view raw_name(raw);
    std::string lossy;
    std::string_view name = raw_name;
    if (!is_valid_utf8(raw_name)) name = lossy = utf8_lossy(raw_name);

    const bool candidate = !is_dir || (!job_.criteria.text && !job_.options.min_size && !job_.options.max_size);
    if (candidate && job_.criteria.name.matches(name)) {
      if (pool_) {
        // Only files are candidates of a content search: the pool tests them.
        if (!hand_to_pool(folder, raw, type)) return false;
      } else if (EntryFacts facts; passes_filters(folder.fd, raw, is_dir, job_.options, facts)) {
        if (!add_hit(join_entry_path(path_, raw_name), raw_name, is_dir, facts)) return false;
      }
    }
    if (!is_dir) return true;
    if (job_.options.max_depth && depth >= *job_.options.max_depth) return true;
    if (job_.criteria.name.excludes_folder(name)) return true;
    int fd = ::openat(folder.fd, raw, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const size_t base_length = path_.size();
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += raw_name;
    const bool goes_on = walk(fd, depth + 1);
    path_.resize(base_length);
    return goes_on;
  }

  // Queues the entry for testing and takes back what is tested by now;
  // false when the hit limit is reached.
  bool hand_to_pool(ListedFolder& folder, const char* raw, unsigned char type) {
    if (!folder.held && !folder.no_descriptor && !hold_for_pool(folder, raw)) return false;
    folder.path = path_;
    const bool queued = pool_->add(folder, raw, type);
    if (pool_->waiting() >= kMostWaiting) return take_back_tested(1);
    return !queued || take_back_tested(0);
  }

  // Holds a descriptor of the folder for the pool. With the folders held at
  // their limit, or no descriptor left, its files go by their whole path;
  // a path too long for that waits until the pool lets folders go.
  bool hold_for_pool(ListedFolder& folder, const char* raw) {
    const bool below_limit = pool_->folders_held() < kMostFoldersHeld;
    if (below_limit) folder.held = pool_->hold_folder(folder.fd);
    // Out of descriptors: not tried again for this folder.
    folder.no_descriptor = below_limit && !folder.held;
    if (folder.held || path_.size() + std::strlen(raw) + 2 <= PATH_MAX) return true;
    if (!take_back_tested(pool_->waiting())) return false;
    folder.held = pool_->hold_folder(folder.fd);
    return true;
  }

  // Takes back, in walk order, at least `wait_for` entries (waiting for
  // them) and then every batch already tested; false at the hit limit or
  // once cancelled.
  bool take_back_tested(size_t wait_for) {
    while (true) {
      // A cancelled search finds nothing more: what is queued is dropped,
      // what is being read stops at its next read.
      if (cancelled()) {
        pool_->discard();
        return false;
      }
      auto batch = pool_->take_oldest(wait_for > 0);
      if (!batch) break;
      wait_for -= std::min(wait_for, batch->entries.size());
      for (const PooledEntry& entry : batch->entries) {
        if (entry.hit && !add_hit(batch->path_of(entry), batch->name_of(entry), false, entry.facts)) {
          pool_->discard();
          return false;
        }
      }
      pool_->recycle(std::move(batch));
    }
    return true;
  }

  // Answers false when the hit limit is reached.
  bool add_hit(const std::string& path, std::string_view raw_name, bool is_dir, const EntryFacts& facts) {
    bm::Json hit = bm::Json::object();
    hit["path"] = encode_path(path);
    hit["name"] = encode_path(raw_name);
    hit["isDir"] = is_dir;
    hit["size"] = facts.size;
    hit["modified"] = facts.modified;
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
  uint64_t folders_listed_ = 0;
  bm::Json pending_ = bm::Json::array();
  uint64_t total_ = 0;
  bool stopped_ = false;
  Clock::time_point last_flush_;
  std::unique_ptr<ContentPool> pool_;  // content searches only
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
