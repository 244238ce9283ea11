#pragma once
// An application handle for tests: real states and runtime, events recorded
// instead of sent to windows, main-thread work run at once.
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/app_handle.h"

namespace bm::test {

class FakeApp : public AppHandle {
 public:
  StateStore& states() override { return states_; }
  Runtime& runtime() override { return runtime_; }

  void emit(const std::string& event, const bm::Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event, payload);
    cv_.notify_all();
  }
  void run_on_main(std::function<void()> fn) override { fn(); }
  void exit(int code) override { exit_code_ = code; }
  void restart() override { restarted_ = true; }

  std::vector<std::pair<std::string, bm::Json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<bm::Json> events_named(const std::string& name) const {
    std::vector<bm::Json> out;
    for (auto& [n, p] : events()) {
      if (n == name) out.push_back(p);
    }
    return out;
  }
  // Waits until `count` events have arrived in all; false on time-out.
  bool wait_events(size_t count, int ms = 5000) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms),
                        [&] { return events_.size() >= count; });
  }

  int exit_code_ = -1;
  bool restarted_ = false;

 private:
  StateStore states_;
  Runtime runtime_{2};
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, bm::Json>> events_;
};

}  // namespace bm::test
