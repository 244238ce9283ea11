/*
 * Runs posted tasks on two thread pools, one of fixed size and one that grows and shrinks. A post
 * puts the task in the pool's queue and wakes or starts a thread, and the threads run the tasks
 * outside the lock. One mutex per pool guards its queue and counters. Destroying a pool runs what
 * is still queued, then waits for its threads to leave.
 */
#include "base/runtime.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace bm {
namespace {

// A queue served by threads. Fixed pools keep their threads; an elastic pool
// starts a thread when every thread is busy and lets idle ones go.
class Pool {
 public:
  Pool(unsigned min_threads, unsigned max_threads, std::chrono::seconds idle)
      : min_(min_threads), max_(max_threads), idle_(idle) {
    std::lock_guard lock(mutex_);
    for (unsigned i = 0; i < min_; ++i) start_thread_locked();
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    std::unique_lock lock(mutex_);
    // The threads are detached, so this count takes the place of joining them; the members must
    // outlive the last one.
    done_cv_.wait(lock, [&] { return live_ == 0; });
  }

  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    if (idle_threads_ == 0 && live_ < max_) start_thread_locked();
    cv_.notify_one();
  }

 private:
  void start_thread_locked() {
    ++live_;
    std::thread(&Pool::loop, this).detach();
  }

  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_threads_;
      bool woke = cv_.wait_for(lock, idle_, [&] { return stopping_ || !queue_.empty(); });
      --idle_threads_;
      if (!queue_.empty()) {
        auto task = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while the task runs, so that other threads can work and the task itself may
        // post.
        lock.unlock();
        try {
          task();
        } catch (...) {
          // A task never takes the process down.
        }
        lock.lock();
        continue;
      }
      // Reached with an empty queue only, so stopping does not drop queued tasks.
      if (stopping_ || (!woke && live_ > min_)) break;
    }
    --live_;
    // Notified under the lock, so the destructor cannot go on and destroy the condition variable
    // during the call.
    done_cv_.notify_all();
  }

  const unsigned min_;
  const unsigned max_;
  const std::chrono::seconds idle_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable done_cv_;
  std::deque<std::function<void()>> queue_;
  unsigned live_ = 0;
  unsigned idle_threads_ = 0;
  bool stopping_ = false;
};

}  // namespace

struct Runtime::Impl {
  // With min equal to max no idle worker leaves before the stop, whatever the idle time.
  Impl(unsigned workers)
      : workers(workers, workers, std::chrono::seconds(3600)),
        blocking(0, 512, std::chrono::seconds(10)) {}
  Pool workers;
  Pool blocking;
};

Runtime::Runtime(unsigned workers) {
  // hardware_concurrency() may answer 0 when the count is unknown; the max then gives 2.
  if (workers == 0) workers = std::max(2u, std::thread::hardware_concurrency());
  impl_ = std::make_unique<Impl>(workers);
}

Runtime::~Runtime() = default;

void Runtime::spawn(std::function<void()> task) { impl_->workers.post(std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) {
  impl_->blocking.post(std::move(task));
}

}  // namespace bm
