#pragma once
// The folder watchers of the panels, one per panel number, and the numbering
// of what they hear. Every notice a watcher sends carries the next number; a
// listing that first settles the notices already queued and takes the number
// reached then shows every change numbered up to it, so the page can tell a
// notice its listing already shows from one that needs a listing of its own,
// whichever of the two reaches the page first.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace bm {

// A running watcher; releasing the last reference stops it and ends its
// callback thread, after which no fs-changed event comes for its panel.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
  // Sends at once every notice the system has queued for this watcher so
  // far, on the calling thread; returns when they are sent.
  virtual void settle() {}
};

class WatchRegistry {
 public:
  static constexpr std::string_view state_name = "WatchRegistry";

  // Keeps `watcher` for `panel`; the panel's previous watcher is stopped.
  void replace(uint8_t panel, std::shared_ptr<FolderWatcher> watcher) {
    std::shared_ptr<FolderWatcher> previous;
    {
      std::lock_guard lock(mutex_);
      previous = std::exchange(watchers_[panel], std::move(watcher));
    }
  }
  // Stops the panel's watcher, if it has one.
  void remove(uint8_t panel) {
    std::shared_ptr<FolderWatcher> removed;
    {
      std::lock_guard lock(mutex_);
      auto it = watchers_.find(panel);
      if (it == watchers_.end()) return;
      removed = std::move(it->second);
      watchers_.erase(it);
    }
    // Released outside the lock: stopping joins the watcher's thread, which
    // may itself want the registry.
  }
  bool watches(uint8_t panel) const {
    std::lock_guard lock(mutex_);
    return watchers_.count(panel) != 0;
  }

  // The number of the notice about to be sent (1, 2, …).
  uint64_t number_notice() { return ++numbered_; }
  // Sends what every watcher has queued, then answers the number of the last
  // notice sent: every change made before the call is numbered up to it.
  uint64_t settle() {
    std::vector<std::shared_ptr<FolderWatcher>> running;
    {
      std::lock_guard lock(mutex_);
      for (auto& [panel, watcher] : watchers_) running.push_back(watcher);
    }
    for (auto& watcher : running) watcher->settle();
    return numbered_.load();
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint8_t, std::shared_ptr<FolderWatcher>> watchers_;
  std::atomic<uint64_t> numbered_{0};
};

}  // namespace bm
