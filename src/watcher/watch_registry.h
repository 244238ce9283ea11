#pragma once
// The folder watchers of the panels, one per panel number.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace bm {

// A running watcher; releasing the last reference stops it and ends its
// callback thread, after which no fs-changed event comes for its panel.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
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

 private:
  mutable std::mutex mutex_;
  std::map<uint8_t, std::shared_ptr<FolderWatcher>> watchers_;
};

}  // namespace bm
