#pragma once
// The threads one render shares its tiles among: started with the render,
// stopped with it. The calling thread works too, so a pool of one is the
// caller alone.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace clip {

class Workers {
 public:
  // `count` threads in all, the caller included; 0 means one per processor.
  // Fewer start when the system has none to spare.
  explicit Workers(unsigned count);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  unsigned size() const { return unsigned(threads_.size()) + 1; }

  // Calls task(i, worker) for every i in [0, count), handed out in rising
  // order, and returns when all calls have returned. `worker` is the
  // caller's own number (0 .. size() − 1), for buffers of its own. Tasks
  // must not throw.
  void run(size_t count, const std::function<void(size_t index, unsigned worker)>& task);

 private:
  void serve(unsigned worker);
  void work(unsigned worker);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(size_t, unsigned)>* task_ = nullptr;
  size_t count_ = 0;
  size_t next_ = 0;
  unsigned busy_ = 0;
  unsigned long generation_ = 0;
  bool closing_ = false;
};

}  // namespace clip
