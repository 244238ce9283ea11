#pragma once
// The async runtime: a fixed set of worker threads for asynchronous command
// bodies, and an elastic pool that grows on demand for blocking work
// (file I/O, outside programs) and shrinks again when idle.
#include <functional>
#include <memory>

namespace bm {

class Runtime {
 public:
  explicit Runtime(unsigned workers = 0);  // 0: one per core, at least 2
  ~Runtime();                              // finishes queued work, joins
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> task);           // worker threads
  void spawn_blocking(std::function<void()> task);  // elastic blocking pool

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm
