#pragma once
// An in-memory cache whose entries are answered while younger than a fixed
// age. Entries are replaced, never removed; the lock is held only to look up
// and copy or to store, never while the value is fetched.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace bm {

template <class Value>
class FreshCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit FreshCache(std::chrono::seconds life) : life_(life) {}

  // A copy of the entry while it is fresh. An age the clock cannot measure
  // (it reads earlier than the fetch) counts as 0.
  std::optional<Value> fresh(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    auto age = now() - it->second.at;
    if (age < std::chrono::steady_clock::duration::zero()) age = {};
    if (age >= life_) return std::nullopt;
    return it->second.value;
  }

  void store(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    entries_[key] = Entry{now(), std::move(value)};
  }

  // Tests move time forward; nullptr is the monotonic clock again.
  void set_clock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
  }

 private:
  struct Entry {
    std::chrono::steady_clock::time_point at;
    Value value;
  };

  std::chrono::steady_clock::time_point now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
  }

  std::mutex mutex_;
  std::chrono::seconds life_;
  Clock clock_;
  std::map<std::string, Entry> entries_;
};

}  // namespace bm
