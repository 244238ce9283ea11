#pragma once
// The tests of one file entry that need the file system: its own size and
// time against the filters, and its content against the text criterion;
// and a pool of threads that runs those tests for one search while its walk
// goes on, handing the outcomes back in the order the walk met the entries.
#include <atomic>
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
  bool is_hit(int dir_fd, const char* raw, unsigned char type);

 private:
  bool read_file(int fd);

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
  bool done = false;
  bool hit = false;
  EntryFacts facts;
};

// Filters and content tests on a bounded number of threads. Entries are
// added in walk order and taken back in the same order, each once tested;
// the thread that waits for the oldest entry tests queued entries itself
// meanwhile. A cancelled search has its queued entries counted as no hits.
class ContentPool {
 public:
  // `threads` helpers besides the walk's own thread; each compiles its own
  // copy of the criteria (a compiled pattern serves one thread).
  ContentPool(const SearchOptions& options, TextMatcher walk_matcher, CancelFlag cancel, size_t threads);
  ~ContentPool();
  ContentPool(const ContentPool&) = delete;
  ContentPool& operator=(const ContentPool&) = delete;

  // Entries handed in and not yet taken back.
  size_t waiting() const { return order_.size(); }
  // The folder `dir_fd` held open for its entries (a descriptor of its own),
  // or none when no descriptor is left; and how many are held.
  std::shared_ptr<OpenFolder> hold_folder(int dir_fd);
  size_t folders_held() const { return folders_held_; }
  void add(PooledEntry entry);
  // The oldest entry when it has been tested (or, with `wait`, once it is).
  std::unique_ptr<PooledEntry> take_oldest(bool wait);
  // Drops whatever is queued or waiting (the walk stopped at the hit limit).
  void discard();

  // How many helper threads a search gets on this machine.
  static size_t default_threads();

 private:
  void helper(ContentTester tester);
  void test(PooledEntry& entry, ContentTester& tester);
  // Tests the oldest queued entry with the lock released meanwhile.
  void test_next(std::unique_lock<std::mutex>& lock, ContentTester& tester);

  const SearchOptions& options_;
  CancelFlag cancel_;
  ContentTester walk_tester_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable entry_done_;
  std::deque<std::unique_ptr<PooledEntry>> order_;  // walk order; the walk thread alone changes it
  std::deque<PooledEntry*> queue_;                  // not yet started
  bool closing_ = false;
  std::atomic<size_t> folders_held_{0};
  std::vector<std::thread> helpers_;
};

}  // namespace bm::search
