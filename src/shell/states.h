#pragma once
// Application states: at most one per type, created once, never replaced.
// Each state guards its own content; the store only hands out references.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace bm {

class StateStore {
 public:
  // Stores `state` under its type. A second state of the same type is
  // refused (the first one stays) and false is answered.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    return states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
  }

  // The state of type T, or nullptr when none was created.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace bm
