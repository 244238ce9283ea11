#include "fsops/fsops_size.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "fsops/fsops_entry.h"
#include "fsops/fsops_walk.h"
#include "shell/os_error.h"

namespace bm::fsops {

namespace {

// Sum of the regular files directly in one open folder; its subfolders are
// added to `subfolders` for later.
uint64_t folder_file_bytes(int fd, const std::string& path, FolderReader& reader, FolderNames& names,
                           std::vector<std::string>& subfolders) {
  names.clear();
  reader.read_all(fd, names);
  uint64_t sum = 0;
  struct statx st;
  for (size_t i = 0; i < names.size(); ++i) {
    unsigned char kind = entry_kind(fd, names, i);
    if (kind == kind_dir) {
      subfolders.push_back(join_path(path, names.name(i)));
    } else if (kind == kind_regular && stat_entry(fd, names.c_name(i), st, STATX_TYPE | STATX_SIZE) &&
               S_ISREG(st.stx_mode)) {
      sum += st.stx_size;
    }
  }
  return sum;
}

// Folders still to sum, shared by a few threads; a worker ends when nothing
// is queued and no other worker could queue more.
class SizeWalk {
 public:
  explicit SizeWalk(std::vector<std::string> first) : queue_(std::move(first)) {}

  void work() {
    FolderReader reader(64 * 1024);
    FolderNames names;
    std::vector<std::string> found;
    uint64_t sum = 0;
    std::string path;
    while (take(path)) {
      UniqueFd fd = open_folder(path.c_str(), false);
      if (fd.valid()) sum += folder_file_bytes(fd.get(), path, reader, names, found);
      give_back(found);
    }
    total_ += sum;
  }

  uint64_t total() const { return total_; }

 private:
  bool take(std::string& path) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || busy_ == 0; });
    if (queue_.empty()) return false;
    path = std::move(queue_.back());
    queue_.pop_back();
    ++busy_;
    return true;
  }

  void give_back(std::vector<std::string>& found) {
    {
      std::lock_guard lock(mutex_);
      for (auto& p : found) queue_.push_back(std::move(p));
      --busy_;
    }
    found.clear();
    ready_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> queue_;
  size_t busy_ = 0;
  std::atomic<uint64_t> total_{0};
};

void run_workers(SizeWalk& walk) {
  constexpr size_t max_threads = 4;
  size_t threads = std::min<size_t>(max_threads, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  try {
    for (size_t i = 1; i < threads; ++i) helpers.emplace_back([&walk] { walk.work(); });
  } catch (...) {
  }
  walk.work();
  for (auto& t : helpers) t.join();
}

}  // namespace

uint64_t dir_size(const std::string& path) {
  if (has_nul(path)) return 0;
  UniqueFd fd = open_folder(path.c_str(), true);
  if (!fd.valid()) return 0;
  FolderReader reader;
  FolderNames names;
  std::vector<std::string> subfolders;
  uint64_t top = folder_file_bytes(fd.get(), path, reader, names, subfolders);
  if (subfolders.empty()) return top;
  SizeWalk walk(std::move(subfolders));
  run_workers(walk);
  return top + walk.total();
}

}  // namespace bm::fsops
