#pragma once
// The tests of one file entry that need the file system: its own size and
// time against the filters, and its content against the text criterion;
// and a pool of threads that runs those tests for one search while its walk
// goes on, handing the outcomes back in the order the walk met the entries.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/jobs.h"
#include "search/search_criteria.h"

namespace bm::search {

// What a hit reports of its entry, read without following a link.
struct EntryFacts {
  uint64_t size = 0;
  int64_t modified = 0;  // ms since 1970; 0 before it or when unreadable
};

// Reads the entry's own size and time into `facts` and answers whether they
// pass the size (files only) and time filters.
bool passes_filters(int dir_fd, const char* raw, bool is_dir, const SearchOptions& options, EntryFacts& facts);

// The content test with buffers kept between files; one per thread.
class ContentTester {
 public:
  explicit ContentTester(TextMatcher matcher) : matcher_(std::move(matcher)) {}
  // Only regular files (or links to them) up to the content cap are read.
  // With `facts`, a regular file's own size and time are taken from the
  // open file, which spares a look-up of its own.
  bool is_hit(int dir_fd, const char* raw, unsigned char type, EntryFacts* facts = nullptr);

 private:
  bool read_file(int fd, EntryFacts* facts);

  TextMatcher matcher_;
  std::string buffer_;
  std::string decoded_;
};

// A folder held open while entries of it wait in the pool; `live` counts
// the folders held.
class OpenFolder {
 public:
  OpenFolder(int fd, std::atomic<size_t>& live) : fd_(fd), live_(live) { ++live_; }
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::atomic<size_t>& live_;
};

// One file entry handed to the pool, and its outcome once tested.
struct PooledEntry {
  std::shared_ptr<OpenFolder> folder;
  std::string raw;   // the name in its folder
  std::string path;  // root joined with the relative path, for the hit
  unsigned char type = 0;
  bool done = false;  // tested already (by the walk, without the pool)
  bool hit = false;
  EntryFacts facts;
};

// Entries that travel through the pool together, in walk order: one
// hand-over per batch instead of one per file keeps the threads from
// queueing on the pool's lock.
struct PooledBatch {
  std::vector<PooledEntry> entries;
  bool done = false;
};

// Filters and content tests on a bounded number of threads. Entries are
// added in walk order and taken back in the same order, a batch at a time,
// once tested; the thread that waits for the oldest batch tests queued ones
// itself meanwhile. A cancelled search has its queued entries counted as no
// hits.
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
  // Adds to the open batch, which is queued once full or a while old.
  void add(PooledEntry entry);
  // Queues the open batch, if it holds anything.
  void submit();
  // The oldest batch when it has been tested (or, with `wait`, once it is;
  // the open batch is queued first).
  std::unique_ptr<PooledBatch> take_oldest(bool wait);
  // Drops whatever is queued or waiting (the walk stopped at the hit limit).
  void discard();

  // How many helper threads a search gets on this machine.
  static size_t default_threads();

 private:
  void helper(ContentTester tester);
  void test(PooledBatch& batch, ContentTester& tester);
  // Tests the oldest queued batch with the lock released meanwhile.
  void test_next(std::unique_lock<std::mutex>& lock, ContentTester& tester);

  const SearchOptions& options_;
  CancelFlag cancel_;
  ContentTester walk_tester_;
  std::unique_ptr<PooledBatch> open_;  // being filled by the walk
  std::chrono::steady_clock::time_point opened_at_;
  size_t waiting_ = 0;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable batch_done_;
  std::deque<std::unique_ptr<PooledBatch>> order_;  // walk order; the walk thread alone changes it
  std::deque<PooledBatch*> queue_;                  // not yet started
  bool closing_ = false;
  std::atomic<size_t> folders_held_{0};
  std::vector<std::thread> helpers_;
};

}  // namespace bm::search
