#include "search/search_content.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "search/search_walk.h"

namespace bm::search {

namespace {

// Modification time in milliseconds since 1970; 0 before it.
int64_t modified_millis(const struct stat& st) {
  int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return ms < 0 ? 0 : ms;
}

// Helpers per search: the machine's cores less the walk's own thread, at
// most this many, so several searches side by side stay within bounds.
constexpr size_t kMostHelpers = 7;
constexpr size_t kBatchEntries = 64;
constexpr auto kBatchAge = std::chrono::milliseconds(10);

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

// A pipe, a socket or a device is never opened, so a search cannot block or
// read without end.
bool ContentTester::is_hit(int dir_fd, const char* raw, unsigned char type, EntryFacts* facts) {
  if (type == DT_LNK) {
    struct stat target;
    if (::fstatat(dir_fd, raw, &target, 0) != 0 || !S_ISREG(target.st_mode)) return false;
  } else if (type != DT_REG) {
    return false;
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (type == DT_REG ? O_NOFOLLOW : 0);
  int fd = ::openat(dir_fd, raw, flags);
  if (fd < 0) return false;
  bool read_whole = read_file(fd, type == DT_REG ? facts : nullptr);
  ::close(fd);
  if (!read_whole) return false;
  auto text = decode_content(buffer_, decoded_);
  return text && matcher_.is_hit(*text);
}

// The whole file into the buffer, at most the content cap.
bool ContentTester::read_file(int fd, EntryFacts* facts) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (facts != nullptr) *facts = EntryFacts{static_cast<uint64_t>(st.st_size), modified_millis(st)};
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

OpenFolder::~OpenFolder() {
  ::close(fd_);
  --live_;
}

ContentPool::ContentPool(const SearchOptions& options, TextMatcher walk_matcher, CancelFlag cancel, size_t threads)
    : options_(options), cancel_(std::move(cancel)), walk_tester_(std::move(walk_matcher)) {
  for (size_t i = 0; i < threads; ++i) {
    auto criteria = compile_criteria(options);
    if (!criteria || !criteria.value().text) break;
    try {
      helpers_.emplace_back(&ContentPool::helper, this, ContentTester(std::move(*criteria.value().text)));
    } catch (const std::system_error&) {
      break;  // fewer helpers; the walk's thread tests what they do not
    }
  }
}

ContentPool::~ContentPool() {
  discard();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : helpers_) thread.join();
}

size_t ContentPool::default_threads() {
  size_t cores = std::thread::hardware_concurrency();
  return std::min(cores > 1 ? cores - 1 : 0, kMostHelpers);
}

std::shared_ptr<OpenFolder> ContentPool::hold_folder(int dir_fd) {
  int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::make_shared<OpenFolder>(fd, folders_held_);
}

void ContentPool::test(PooledBatch& batch, ContentTester& tester) {
  const SearchOptions& o = options_;
  const bool filtered = o.min_size || o.max_size || o.newer_than || o.older_than;
  for (PooledEntry& entry : batch.entries) {
    if (entry.done) continue;
    const int dir_fd = entry.folder->fd();
    const char* raw = entry.raw.c_str();
    if (cancel_->load(std::memory_order_relaxed)) {
      entry.hit = false;
    } else if (!filtered && entry.type == DT_REG) {
      // Nothing to filter by: the file's own facts come with its reading.
      entry.hit = tester.is_hit(dir_fd, raw, entry.type, &entry.facts);
    } else {
      entry.hit = passes_filters(dir_fd, raw, false, o, entry.facts) && tester.is_hit(dir_fd, raw, entry.type);
    }
    entry.folder.reset();  // the folder closes once its last entry is tested
  }
}

void ContentPool::add(PooledEntry entry) {
  if (!open_) {
    open_ = std::make_unique<PooledBatch>();
    open_->entries.reserve(kBatchEntries);
    opened_at_ = std::chrono::steady_clock::now();
  }
  open_->entries.push_back(std::move(entry));
  ++waiting_;
  // A slow walk (a network folder) still hands over what it found soon.
  if (open_->entries.size() >= kBatchEntries || std::chrono::steady_clock::now() - opened_at_ >= kBatchAge) submit();
}

void ContentPool::submit() {
  if (!open_) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(open_.get());
    order_.push_back(std::move(open_));
  }
  work_ready_.notify_one();
}

std::unique_ptr<PooledBatch> ContentPool::take_oldest(bool wait) {
  if (wait) submit();
  std::unique_lock lock(mutex_);
  while (!order_.empty()) {
    if (order_.front()->done) {
      auto oldest = std::move(order_.front());
      order_.pop_front();
      waiting_ -= oldest->entries.size();
      return oldest;
    }
    if (!wait) return nullptr;
    if (queue_.empty()) {
      batch_done_.wait(lock);
      continue;
    }
    // Rather than wait, this thread tests the next queued batch itself.
    test_next(lock, walk_tester_);
  }
  return nullptr;
}

void ContentPool::discard() {
  open_.reset();
  std::unique_lock lock(mutex_);
  for (PooledBatch* batch : queue_) batch->done = true;
  queue_.clear();
  // Batches under test belong to their helper until it marks them done.
  batch_done_.wait(lock, [&] {
    return std::all_of(order_.begin(), order_.end(), [](const auto& batch) { return batch->done; });
  });
  order_.clear();
  waiting_ = 0;
}

void ContentPool::helper(ContentTester tester) {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    test_next(lock, tester);
    batch_done_.notify_all();
  }
}

void ContentPool::test_next(std::unique_lock<std::mutex>& lock, ContentTester& tester) {
  PooledBatch* batch = queue_.front();
  queue_.pop_front();
  lock.unlock();
  test(*batch, tester);
  lock.lock();
  batch->done = true;
}

}  // namespace bm::search
