/*
 * Shares numbered tasks among a fixed set of threads. A run publishes the task under the mutex and
 * raises the generation; the woken threads and the caller then draw indexes until none are left.
 * There is one set of task fields, so runs must not overlap.
 */
#include "clip/clip_workers.h"

#include <system_error>

namespace clip {

Workers::Workers(unsigned count) {
  // `hardware_concurrency` may answer 0 when it does not know.
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned k = 1; k < count; ++k) {
    try {
      threads_.emplace_back(&Workers::serve, this, k);
    } catch (const std::system_error&) {
      break;  // the ones started share the work
    }
  }
}

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void Workers::run(size_t count, const std::function<void(size_t, unsigned)>& task) {
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    // Counts threads, not tasks: even one that finds no index left must report back before `task_`
    // may go away.
    busy_ = unsigned(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  work(0);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
}

void Workers::work(unsigned worker) {
  for (;;) {
    size_t index;
    {
      std::lock_guard lock(mutex_);
      if (next_ >= count_) return;
      index = next_++;
    }
    (*task_)(index, worker);
  }
}

void Workers::serve(unsigned worker) {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || generation_ != seen; });
      if (closing_) return;
      seen = generation_;
    }
    work(worker);
    bool last;
    {
      std::lock_guard lock(mutex_);
      last = --busy_ == 0;
    }
    if (last) finished_.notify_all();
  }
}

}  // namespace clip
