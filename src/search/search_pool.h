#pragma once
// A pool of threads that runs the filters and content tests of one search
// while its walk goes on, handing the outcomes back in the order the walk
// met the entries.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/jobs.h"
#include "search/search_content.h"

namespace bm::search {

// A folder's path joined with the name of an entry in it.
std::string join_entry_path(std::string_view folder, std::string_view name);

// A folder held open while entries of it wait in the pool; `live` counts
// the folders held.
class OpenFolder {
 public:
  OpenFolder(int fd, std::atomic<size_t>& live) : fd_(fd), live_(live) { ++live_; }
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd() const { return fd_; }
  // `reads_end_short` of the folder, asked once whichever thread asks.
  bool reads_end_short();

 private:
  int fd_;
  std::atomic<size_t>& live_;
  std::atomic<int> reads_end_short_{-1};  // not yet known
};

// The folder the walk is listing, as the pool needs it.
struct ListedFolder {
  uint64_t serial = 0;  // tells one listing from the next
  int fd = -1;          // the walk's own descriptor
  std::string_view path;
  std::shared_ptr<OpenFolder> held;  // a descriptor of its own for the pool, once one is needed
  bool no_descriptor = false;        // none could be had: its files are opened by path
};

// A folder that entries of a batch belong to; its descriptor is let go once
// the batch is tested, its path stays for the hits.
struct BatchFolder {
  uint64_t serial = 0;
  std::shared_ptr<OpenFolder> open;  // none: its files are opened by their whole path
  std::string path;
};

// One file entry handed to the pool, and its outcome once tested. Its name
// lies in the batch's `names`, so that handing over a file allocates nothing.
struct PooledEntry {
  uint32_t name_at = 0;  // offset of its NUL-terminated name
  uint32_t folder = 0;   // index in the batch's folders
  unsigned char type = 0;
  bool hit = false;
  EntryFacts facts;
};

// Entries that travel through the pool together, in walk order: one
// hand-over per batch instead of one per file keeps the threads from
// queueing on the pool's lock.
struct PooledBatch {
  std::vector<BatchFolder> folders;
  std::string names;
  std::vector<PooledEntry> entries;
  bool done = false;

  const char* name_of(const PooledEntry& entry) const { return names.c_str() + entry.name_at; }
  // The root joined with the entry's relative path.
  std::string path_of(const PooledEntry& entry) const;
  void clear();
};

// Filters and content tests on a bounded number of threads. Entries are
// added in walk order and taken back in the same order, a batch at a time,
// once tested; the thread that waits for the oldest batch tests queued ones
// itself meanwhile. A cancelled search has its queued entries counted as no
// hits. Every member but the helpers' own is called from the walk's thread.
class ContentPool {
 public:
  // `threads` helpers besides the walk's own thread; each compiles its own
  // copy of the criteria (a compiled pattern serves one thread).
  ContentPool(const SearchOptions& options, TextMatcher walk_matcher, CancelFlag cancel, size_t threads);
  ~ContentPool();
  ContentPool(const ContentPool&) = delete;
  ContentPool& operator=(const ContentPool&) = delete;

  // Entries handed in and not yet taken back.
  size_t waiting() const { return waiting_; }
  // The folder `dir_fd` held open for its entries (a descriptor of its own),
  // or none when no descriptor is left; and how many are held.
  std::shared_ptr<OpenFolder> hold_folder(int dir_fd);
  size_t folders_held() const { return folders_held_; }
  // Adds the entry `raw` of `folder` to the open batch, which is queued once
  // full or a while old; answers whether a batch was queued.
  bool add(const ListedFolder& folder, const char* raw, unsigned char type);
  // Queues the open batch when it has waited a while for more entries;
  // answers whether it did.
  bool submit_if_old();
  // The oldest batch when it has been tested (or, with `wait`, once it is;
  // the open batch is queued first).
  std::unique_ptr<PooledBatch> take_oldest(bool wait);
  // Hands a batch taken back for use again.
  void recycle(std::unique_ptr<PooledBatch> batch);
  // Drops whatever is queued or waiting (the walk stopped at the hit limit).
  void discard();

  // How many helper threads a search gets on this machine.
  static size_t default_threads();

 private:
  void submit();
  void helper(ContentTester tester);
  void test(PooledBatch& batch, ContentTester& tester, std::string& path);
  bool test_entry(int dir_fd, const char* raw, unsigned char type, EntryFacts& facts, ContentTester& tester,
                  bool short_read_ends);
  // Tests the oldest queued batch with the lock released meanwhile.
  void test_next(std::unique_lock<std::mutex>& lock, ContentTester& tester);
  // Waits, with the lock released, until `count` moves on from what it was
  // while the lock was held.
  static void wait_for_change(std::unique_lock<std::mutex>& lock, std::atomic<uint32_t>& count);

  const SearchOptions& options_;
  const bool filtered_;  // by size or time
  CancelFlag cancel_;
  ContentTester walk_tester_;
  std::unique_ptr<PooledBatch> open_;  // being filled by the walk
  std::chrono::steady_clock::time_point opened_at_;
  std::vector<std::unique_ptr<PooledBatch>> spare_;
  size_t waiting_ = 0;
  std::mutex mutex_;
  // Counts of batches queued and tested, waited on and woken through the
  // system's futex directly: a condition variable's signal can itself wait
  // for a woken thread to be scheduled, which stalls the walk on a busy
  // machine.
  std::atomic<uint32_t> batches_queued_{0};
  std::atomic<uint32_t> batches_tested_{0};
  std::deque<std::unique_ptr<PooledBatch>> order_;  // walk order; the walk thread alone changes it
  std::deque<PooledBatch*> queue_;                  // not yet started
  bool closing_ = false;
  std::atomic<size_t> folders_held_{0};
  std::vector<std::thread> helpers_;
};

}  // namespace bm::search
