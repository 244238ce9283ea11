#pragma once
// Reading folders fast: whole batches of directory entries per system call,
// the entry kinds the system gives with them, and metadata reads of a large
// folder spread over a few threads. Links are never followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  // Appends the entries of one batch (one system call); false at the end of
  // the folder or on an error, with nothing appended.
  bool read_batch(int fd, FolderNames& out);

 private:
  std::unique_ptr<uint64_t[]> buffer_;  // 8-byte aligned, as the records need
  size_t bytes_;
};

// The metadata we read of an entry, without following a link.
inline constexpr unsigned entry_stat_mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
bool stat_entry(int dir_fd, const char* name, struct statx& out, unsigned mask = entry_stat_mask);

// A few threads kept for the life of the process, for work spread over the
// cores: starting threads for each large folder costs more than the work of
// a small one, and a fresh thread's first allocations fault in new memory.
// A task offered here must never be needed for its caller to finish: when
// every thread is busy it waits, and the caller does the work itself.
class HelperThreads {
 public:
  static HelperThreads& shared();
  size_t count() const { return count_; }
  void offer(std::function<void()> task);

 private:
  explicit HelperThreads(size_t count) : count_(count) {}
  void loop();

  const size_t count_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  size_t started_ = 0;
  size_t idle_ = 0;
};

// Runs task(i) for every i in [0, n), spread over the calling thread and the
// helper threads that are free; returns once every task has ended.
void run_on_helpers(size_t n, const std::function<void(size_t)>& task);

// Runs fn(begin, end) over [0, n): on the calling thread for small n, split
// over the helper threads for large folders.
void for_each_chunk(size_t n, const std::function<void(size_t, size_t)>& fn);

// The kind of an entry: from the enumeration, or from its own metadata when
// the file system does not say (kind_unknown if that read fails too).
unsigned char entry_kind(int dir_fd, const FolderNames& names, size_t i);

// A folder waiting to be walked, with its place in a depth-first walk in
// enumeration order: the entry index of each folder on the way down from the
// start. Comparing two such lists tells which was met first.
struct WalkFolder {
  std::string path;
  std::vector<uint32_t> order;
};

// Folders still to walk, shared by the walking threads; take() answers false
// once nothing is queued and no thread still walking could queue more, or
// once the queue is closed.
template <class Item>
class WorkQueue {
 public:
  explicit WorkQueue(std::vector<Item> first) : queue_(std::move(first)) {}

  bool take(Item& out) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !queue_.empty() || busy_ == 0; });
    if (closed_ || queue_.empty()) return false;
    out = std::move(queue_.back());
    queue_.pop_back();
    ++busy_;
    return true;
  }
  // Queues what the taken item led to and marks that item done.
  void give_back(std::vector<Item>& found) {
    {
      std::lock_guard lock(mutex_);
      for (auto& f : found) queue_.push_back(std::move(f));
      --busy_;
    }
    found.clear();
    ready_.notify_all();
  }
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Item> queue_;
  size_t busy_ = 0;
  bool closed_ = false;
};
using FolderQueue = WorkQueue<WalkFolder>;

inline constexpr size_t max_walk_threads = 4;
// Walks that only read metadata (sizes) gain from a thread per core.
inline constexpr size_t max_metadata_walk_threads = 8;
size_t walk_thread_count(size_t most = max_walk_threads);

// Runs work(i) for i in [0, threads): index 0 on the calling thread, the
// others on helper threads when they can be started.
void run_on_walk_threads(const std::function<void(size_t)>& work, size_t threads = walk_thread_count());

// Walks the tree below the open folder `start` on a few threads. Each thread
// (of `threads`) has its own Visitor, called once per readable folder as
//   visit(fd, folder, names, subfolders_to_walk)
// and the visitors are handed back to be merged. Folders are opened by path
// and never through a link; the order of visits is not defined.
template <class Visitor>
std::vector<Visitor> walk_tree(int start, const std::string& start_path, size_t threads = walk_thread_count()) {
  std::vector<Visitor> visitors(threads);
  std::vector<WalkFolder> found;
  {
    FolderReader reader;
    FolderNames names;
    reader.read_all(start, names);
    visitors[0].visit(start, WalkFolder{start_path, {}}, names, found);
  }
  if (found.empty()) return visitors;
  FolderQueue queue(std::move(found));
  auto work = [&queue](Visitor& visitor) {
    FolderReader reader(64 * 1024);
    FolderNames names;
    std::vector<WalkFolder> subfolders;
    WalkFolder at;
    while (queue.take(at)) {
      UniqueFd fd = open_folder(at.path.c_str(), false);
      if (fd.valid()) {
        names.clear();
        reader.read_all(fd.get(), names);
        visitor.visit(fd.get(), at, names, subfolders);
      }
      queue.give_back(subfolders);
    }
  };
  run_on_walk_threads([&](size_t i) { work(visitors[i]); }, threads);
  return visitors;
}

}  // namespace bm::fsops
