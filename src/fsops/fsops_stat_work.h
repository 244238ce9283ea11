#pragma once
// The metadata reads of one folder being listed, handed out in slices to
// whichever thread asks: helper threads start on the first names while the
// rest are still being read from the folder, and a folder listed in parts
// goes on being read for the next part while the caller writes out the one
// it has. Parts are numbered from 0 in the order their names are queued.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fsops/fsops_list.h"

namespace bm::fsops {

class StatWork : public std::enable_shared_from_this<StatWork> {
 public:
  // `fd` is the open folder; it must stay open until stop() has returned or
  // every part queued has been waited for.
  explicit StatWork(int fd) : fd_(fd) {}

  // Queues the metadata reads of `batch`, a batch of part `part` (parts are
  // queued in order, each whole before the next begins), and enlists helper
  // threads once the folder is large enough to gain from them.
  void add(ListedBatch& batch, size_t part);
  // Reads queued slices on the calling thread until every slice of `part`
  // is read, then waits for those others still hold: the part's metadata is
  // then complete. Call only once the part is queued whole.
  void wait_part(size_t part);
  // Drops the slices nobody has taken and waits for those being read.
  void stop();

 private:
  static constexpr size_t slice = 256;
  // Folders smaller than this are read on the calling thread alone.
  static constexpr size_t helpers_from = 2000;
  struct Slice {
    ListedBatch* batch;
    size_t begin, end;
    size_t part;
  };

  void help();
  void enlist_helpers(std::unique_lock<std::mutex>& lock);
  // Both under the lock.
  bool take(Slice& out);
  void finished(const Slice& s);
  static void read(int fd, const Slice& s);

  const int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slice> slices_;
  std::vector<size_t> queued_;  // entries queued per part
  std::vector<size_t> done_;    // entries read per part
  size_t names_ = 0;            // entries queued in all
  size_t enlisted_ = 0;         // helper tasks offered and not yet ended
  size_t in_flight_ = 0;        // slices taken and not yet read
  bool stopped_ = false;
};

}  // namespace bm::fsops
