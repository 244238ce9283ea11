#include "search/search_pool.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace bm::search {

namespace {

// Helpers per search: the machine's cores less the walk's own thread, at
// most this many, so several searches side by side stay within bounds.
constexpr size_t kMostHelpers = 7;
constexpr size_t kBatchEntries = 64;
constexpr auto kBatchAge = std::chrono::milliseconds(10);
// The clock is read once per this many entries added: often enough for a
// slow listing, rarely enough to cost nothing on a fast one.
constexpr size_t kAgeCheckEvery = 8;

}  // namespace

std::string join_entry_path(std::string_view folder, std::string_view name) {
  std::string path;
  const bool separator = !folder.empty() && folder.back() != '/';
  path.reserve(folder.size() + separator + name.size());
  path += folder;
  if (separator) path += '/';
  path += name;
  return path;
}

OpenFolder::~OpenFolder() {
  ::close(fd_);
  --live_;
}

bool OpenFolder::reads_end_short() {
  int known = reads_end_short_.load(std::memory_order_relaxed);
  if (known < 0) {
    known = search::reads_end_short(fd_) ? 1 : 0;
    reads_end_short_.store(known, std::memory_order_relaxed);
  }
  return known == 1;
}

std::string PooledBatch::path_of(const PooledEntry& entry) const {
  return join_entry_path(folders[entry.folder].path, name_of(entry));
}

void PooledBatch::clear() {
  folders.clear();
  names.clear();
  entries.clear();
  done = false;
}

ContentPool::ContentPool(const SearchOptions& options, TextMatcher walk_matcher, CancelFlag cancel, size_t threads)
    : options_(options),
      filtered_(options.min_size || options.max_size || options.newer_than || options.older_than),
      cancel_(std::move(cancel)),
      walk_tester_(std::move(walk_matcher)) {
  walk_tester_.stop_when(cancel_.get());
  for (size_t i = 0; i < threads; ++i) {
    auto criteria = compile_criteria(options);
    if (!criteria || !criteria.value().text) break;
    try {
      ContentTester tester(std::move(*criteria.value().text));
      tester.stop_when(cancel_.get());
      helpers_.emplace_back(&ContentPool::helper, this, std::move(tester));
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
  batches_queued_.fetch_add(1);
  batches_queued_.notify_all();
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

bool ContentPool::test_entry(int dir_fd, const char* raw, unsigned char type, EntryFacts& facts,
                             ContentTester& tester, bool short_read_ends) {
  // Nothing to filter by: a hit's own facts come with its reading.
  if (!filtered_ && type == DT_REG) return tester.is_hit(dir_fd, raw, type, &facts, short_read_ends);
  return passes_filters(dir_fd, raw, false, options_, facts) &&
         tester.is_hit(dir_fd, raw, type, nullptr, short_read_ends);
}

void ContentPool::test(PooledBatch& batch, ContentTester& tester, std::string& path) {
  uint32_t folder_known = UINT32_MAX;
  bool short_read_ends = false;
  for (PooledEntry& entry : batch.entries) {
    if (cancel_->load(std::memory_order_relaxed)) {
      entry.hit = false;
      continue;
    }
    const BatchFolder& folder = batch.folders[entry.folder];
    if (entry.folder != folder_known) {
      folder_known = entry.folder;
      short_read_ends = folder.open ? folder.open->reads_end_short() : reads_end_short(-1, folder.path.c_str());
    }
    if (folder.open) {
      entry.hit = test_entry(folder.open->fd(), batch.name_of(entry), entry.type, entry.facts, tester, short_read_ends);
    } else {
      path = batch.path_of(entry);
      entry.hit = test_entry(AT_FDCWD, path.c_str(), entry.type, entry.facts, tester, short_read_ends);
    }
  }
  // A folder closes once the last batch with entries of it is tested.
  for (BatchFolder& folder : batch.folders) folder.open.reset();
}

bool ContentPool::add(const ListedFolder& folder, const char* raw, unsigned char type) {
  if (!open_) {
    if (spare_.empty()) {
      open_ = std::make_unique<PooledBatch>();
      open_->entries.reserve(kBatchEntries);
    } else {
      open_ = std::move(spare_.back());
      spare_.pop_back();
    }
    opened_at_ = std::chrono::steady_clock::now();
  }
  PooledBatch& batch = *open_;
  if (batch.folders.empty() || batch.folders.back().serial != folder.serial ||
      batch.folders.back().open != folder.held) {
    batch.folders.push_back(BatchFolder{folder.serial, folder.held, std::string(folder.path)});
  }
  PooledEntry& entry = batch.entries.emplace_back();
  entry.name_at = static_cast<uint32_t>(batch.names.size());
  entry.folder = static_cast<uint32_t>(batch.folders.size() - 1);
  entry.type = type;
  batch.names.append(raw).push_back('\0');
  ++waiting_;
  if (batch.entries.size() >= kBatchEntries) return submit(), true;
  // A slow walk (a network folder) still hands over what it found soon.
  return batch.entries.size() % kAgeCheckEvery == 0 && submit_if_old();
}

bool ContentPool::submit_if_old() {
  if (!open_ || std::chrono::steady_clock::now() - opened_at_ < kBatchAge) return false;
  submit();
  return true;
}

void ContentPool::submit() {
  if (!open_) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(open_.get());
    order_.push_back(std::move(open_));
  }
  batches_queued_.fetch_add(1);
  batches_queued_.notify_one();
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
      wait_for_change(lock, batches_tested_);
      continue;
    }
    // Rather than wait, this thread tests the next queued batch itself.
    test_next(lock, walk_tester_);
  }
  return nullptr;
}

void ContentPool::recycle(std::unique_ptr<PooledBatch> batch) {
  batch->clear();
  spare_.push_back(std::move(batch));
}

void ContentPool::discard() {
  open_.reset();
  std::unique_lock lock(mutex_);
  for (PooledBatch* batch : queue_) batch->done = true;
  queue_.clear();
  // Batches under test belong to their helper until it marks them done.
  while (!std::all_of(order_.begin(), order_.end(), [](const auto& batch) { return batch->done; })) {
    wait_for_change(lock, batches_tested_);
  }
  order_.clear();
  waiting_ = 0;
}

void ContentPool::helper(ContentTester tester) {
  // Helpers are throughput work: woken with a batch, they wait for their
  // turn instead of preempting the walk that feeds them.
  sched_param normal{};
  ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &normal);
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      test_next(lock, tester);
      continue;
    }
    if (closing_) return;
    wait_for_change(lock, batches_queued_);
  }
}

void ContentPool::test_next(std::unique_lock<std::mutex>& lock, ContentTester& tester) {
  PooledBatch* batch = queue_.front();
  queue_.pop_front();
  lock.unlock();
  thread_local std::string path;
  test(*batch, tester, path);
  lock.lock();
  batch->done = true;
  batches_tested_.fetch_add(1);
  batches_tested_.notify_all();
}

void ContentPool::wait_for_change(std::unique_lock<std::mutex>& lock, std::atomic<uint32_t>& count) {
  const uint32_t seen = count.load();
  lock.unlock();
  count.wait(seen);
  lock.lock();
}

}  // namespace bm::search
