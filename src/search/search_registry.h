#pragma once
// Running searches: searchId to the search's cancel flag. The state is held
// by shared reference, so a search worker keeps it alive and removes its own
// entry when it ends.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/jobs.h"

namespace bm {

class SearchRegistry {
 public:
  static constexpr std::string_view state_name = "SearchRegistry";

  // A fresh, unset flag under `id`. A search already registered under the
  // same id keeps running but can no longer be cancelled by it.
  CancelFlag add(const std::string& id) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    searches_[id] = flag;
    return flag;
  }
  // Removes the entry of `id` and sets its flag; an unknown id is no error.
  void cancel(const std::string& id) {
    CancelFlag flag;
    {
      std::lock_guard lock(mutex_);
      auto it = searches_.find(id);
      if (it == searches_.end()) return;
      flag = std::move(it->second);
      searches_.erase(it);
    }
    flag->store(true);
  }
  // The end of a search: its entry goes, unless a newer search took the id.
  void finish(const std::string& id, const CancelFlag& flag) {
    std::lock_guard lock(mutex_);
    auto it = searches_.find(id);
    if (it != searches_.end() && it->second == flag) searches_.erase(it);
  }
  bool contains(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return searches_.count(id) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, CancelFlag> searches_;
};

}  // namespace bm
