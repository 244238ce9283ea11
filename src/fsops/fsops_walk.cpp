#include "fsops/fsops_walk.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace bm::fsops {

UniqueFd open_folder(const char* path, bool follow_link) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!follow_link) flags |= O_NOFOLLOW;
  return UniqueFd(::open(path, flags));
}

namespace {

// The kernel's record layout for getdents64.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

FolderReader::FolderReader(size_t buffer_bytes)
    : buffer_(new uint64_t[buffer_bytes / sizeof(uint64_t)]), bytes_(buffer_bytes) {}

void FolderReader::read_all(int fd, FolderNames& out) {
  while (read_batch(fd, out)) {
  }
}

bool FolderReader::read_batch(int fd, FolderNames& out) {
  char* buf = reinterpret_cast<char*>(buffer_.get());
  long got = ::syscall(SYS_getdents64, fd, buf, bytes_);
  if (got <= 0) return false;  // end, or an error that ends this folder
  for (long pos = 0; pos < got;) {
    auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
    pos += d->d_reclen;
    if (is_dot_or_dotdot(d->d_name)) continue;
    out.starts.push_back(out.bytes.size());
    out.bytes.append(d->d_name, std::strlen(d->d_name) + 1);
    out.kinds.push_back(d->d_type);
  }
  return true;
}

bool stat_entry(int dir_fd, const char* name, struct statx& out, unsigned mask) {
  // Sizes and times as the file system holds them now: a network file
  // system's cached answer could show another client's change late.
  return ::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &out) == 0;
}

size_t walk_thread_count(size_t most) {
  return std::min<size_t>(most, std::max(1u, std::thread::hardware_concurrency()));
}

HelperThreads& HelperThreads::shared() {
  // Never destroyed: its threads may still wait on it while the process ends.
  static HelperThreads* threads =
      new HelperThreads(std::min<size_t>(7, std::max(1u, std::thread::hardware_concurrency()) - 1));
  return *threads;
}

void HelperThreads::offer(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return;
  queue_.push_back(std::move(task));
  if (queue_.size() > idle_ && started_ < count_) {
    try {
      std::thread(&HelperThreads::loop, this).detach();
      ++started_;
    } catch (...) {
      // No thread now: the task waits for one that is, or is never needed.
    }
  }
  ready_.notify_one();
}

void HelperThreads::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [&] { return !queue_.empty(); });
    --idle_;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A helper's task never takes the process down.
    }
    task = nullptr;
    lock.lock();
  }
}

namespace {

// The tasks of one run_on_helpers call. Helpers that come late find every
// task taken and leave; the caller waits only for tasks that were taken.
struct HelperRun {
  std::mutex mutex;
  std::condition_variable ended;
  const std::function<void(size_t)>* task;  // valid while a task is left to take
  size_t n;
  size_t next = 0;
  size_t done = 0;
  std::exception_ptr failure;  // the first task's exception, raised again in the caller

  void work() {
    std::unique_lock lock(mutex);
    while (next < n) {
      size_t i = next++;
      lock.unlock();
      std::exception_ptr failed;
      try {
        (*task)(i);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (failed && !failure) failure = failed;
      if (++done == n) ended.notify_all();
    }
  }
};

}  // namespace

void run_on_helpers(size_t n, const std::function<void(size_t)>& task) {
  if (n == 0) return;
  auto run = std::make_shared<HelperRun>();
  run->task = &task;
  run->n = n;
  HelperThreads& helpers = HelperThreads::shared();
  for (size_t i = 1; i < n && i <= helpers.count(); ++i) helpers.offer([run] { run->work(); });
  run->work();
  std::unique_lock lock(run->mutex);
  run->ended.wait(lock, [&] { return run->done == n; });
  if (run->failure) std::rethrow_exception(run->failure);
}

void for_each_chunk(size_t n, const std::function<void(size_t, size_t)>& fn) {
  constexpr size_t parallel_from = 2000;
  size_t chunks = 1;
  if (n > parallel_from) chunks = std::min(HelperThreads::shared().count() + 1, n / (parallel_from / 2));
  if (chunks <= 1) {
    fn(0, n);
    return;
  }
  size_t chunk = (n + chunks - 1) / chunks;
  run_on_helpers(chunks, [&](size_t i) { fn(std::min(n, i * chunk), std::min(n, (i + 1) * chunk)); });
}

void run_on_walk_threads(const std::function<void(size_t)>& work, size_t threads) {
  std::vector<std::thread> helpers;
  try {
    for (size_t i = 1; i < threads; ++i) helpers.emplace_back(work, i);
  } catch (...) {
  }
  work(0);
  for (auto& t : helpers) t.join();
}

unsigned char entry_kind(int dir_fd, const FolderNames& names, size_t i) {
  unsigned char kind = names.kinds[i];
  if (kind != DT_UNKNOWN) return kind;
  struct statx st;
  if (!stat_entry(dir_fd, names.c_name(i), st, STATX_TYPE)) return kind_unknown;
  return IFTODT(st.stx_mode);
}

}  // namespace bm::fsops
