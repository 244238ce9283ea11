#include "base/runtime.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace bm {
namespace {

using Clock = std::chrono::steady_clock;

// Long tasks are the large ones (copies of many items, big listings). Once
// they have ended and their answers are gone too, what they freed goes back
// to the system: the allocator would otherwise keep the peak for good.
constexpr std::chrono::milliseconds kLongTask{200};
constexpr std::chrono::milliseconds kQuietBeforeTrim{500};
// Answers are sent and freed after their task; a later trim catches them.
constexpr std::chrono::milliseconds kSecondTrim{3000};

class MemoryKeeper {
 public:
  MemoryKeeper() : thread_([this] { loop(); }) {}
  ~MemoryKeeper() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  void long_work_ended() {
    {
      std::lock_guard lock(mutex_);
      trims_left_ = 2;
      due_ = Clock::now() + kQuietBeforeTrim;
    }
    cv_.notify_all();
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (trims_left_ == 0) {
        cv_.wait(lock);
        continue;
      }
      cv_.wait_until(lock, due_, [this] { return stop_; });
      if (stop_ || Clock::now() < due_) continue;  // more long work ended meanwhile
      --trims_left_;
      due_ = Clock::now() + kSecondTrim;
      lock.unlock();
      ::malloc_trim(0);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  int trims_left_ = 0;
  bool stop_ = false;
  Clock::time_point due_{};
  std::thread thread_;
};

// A queue served by threads. Fixed pools keep their threads; an elastic pool
// starts a thread when every thread is busy and lets idle ones go.
class Pool {
 public:
  Pool(unsigned min_threads, unsigned max_threads, std::chrono::seconds idle, MemoryKeeper& memory)
      : min_(min_threads), max_(max_threads), idle_(idle), memory_(memory) {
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
    done_cv_.wait(lock, [&] { return live_ == 0; });
  }

  void post(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (shut_) {
      lock.unlock();
      return;  // the task is destroyed outside the lock
    }
    queue_.push_back(std::move(task));
    // A thread that was woken but has not taken its task yet still counts
    // as idle: only threads beyond the queued tasks are free.
    if (queue_.size() > idle_threads_ && live_ < max_) start_thread_locked();
    cv_.notify_one();
  }

  // Drops the queue and waits until `deadline` for the running tasks.
  bool shut_down(std::chrono::steady_clock::time_point deadline) {
    std::deque<std::function<void()>> dropped;
    std::unique_lock lock(mutex_);
    shut_ = true;
    stopping_ = true;
    dropped.swap(queue_);
    cv_.notify_all();
    bool idle = done_cv_.wait_until(lock, deadline, [&] { return running_ == 0; });
    lock.unlock();
    dropped.clear();
    return idle;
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
        ++running_;
        lock.unlock();
        auto started = Clock::now();
        try {
          task();
        } catch (...) {
          // A task never takes the process down.
        }
        task = nullptr;
        if (Clock::now() - started >= kLongTask) memory_.long_work_ended();
        lock.lock();
        --running_;
        done_cv_.notify_all();
        continue;
      }
      if (stopping_ || (!woke && live_ > min_)) break;
    }
    --live_;
    done_cv_.notify_all();
  }

  const unsigned min_;
  const unsigned max_;
  const std::chrono::seconds idle_;
  MemoryKeeper& memory_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable done_cv_;
  std::deque<std::function<void()>> queue_;
  unsigned live_ = 0;
  unsigned idle_threads_ = 0;
  unsigned running_ = 0;
  bool stopping_ = false;
  bool shut_ = false;  // queued and later tasks are dropped
};

}  // namespace

struct Runtime::Impl {
  Impl(unsigned workers)
      : workers(workers, workers, std::chrono::seconds(3600), memory),
        blocking(0, 512, std::chrono::seconds(10), memory) {}
  MemoryKeeper memory;  // outlives the pools that report to it
  Pool workers;
  Pool blocking;
};

Runtime::Runtime(unsigned workers) {
  if (workers == 0) workers = std::max(2u, std::thread::hardware_concurrency());
  impl_ = std::make_unique<Impl>(workers);
}

Runtime::~Runtime() = default;

void Runtime::spawn(std::function<void()> task) { impl_->workers.post(std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) {
  impl_->blocking.post(std::move(task));
}

bool Runtime::shutdown(std::chrono::milliseconds grace) {
  auto deadline = std::chrono::steady_clock::now() + grace;
  bool workers_idle = impl_->workers.shut_down(deadline);
  bool blocking_idle = impl_->blocking.shut_down(deadline);
  return workers_idle && blocking_idle;
}

}  // namespace bm
