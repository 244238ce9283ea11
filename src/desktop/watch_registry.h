#pragma once
// The folder watchers of the panels, one per panel number.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace bm {

// A running watcher; releasing the last reference stops it and ends its
// callback thread, after which no fs-changed event comes for its panel.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
};

struct WatchRegistry {
  std::mutex mutex;
  std::map<uint8_t, std::shared_ptr<FolderWatcher>> watchers;
};

}  // namespace bm
