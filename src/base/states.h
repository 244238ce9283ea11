#pragma once
// Application states: at most one per type, created once, never replaced.
// Each state guards its own content; the store only hands out references.
// A state type may carry `static constexpr std::string_view state_name`: the
// command table names states that way, so the dispatcher can check a row's
// state without knowing its type.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace bm {

template <class T>
concept NamedState = requires {
  { T::state_name } -> std::convertible_to<std::string_view>;
};

class StateStore {
 public:
  // Stores `state` under its type. A second state of the same type is
  // refused (the first one stays) and false is answered.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    bool stored = states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
    if constexpr (NamedState<T>) {
      if (stored) names_.emplace(T::state_name);
    }
    return stored;
  }

  // The state of type T, or nullptr when none was created.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  // A state whose type carries `state_name` == `name` has been created.
  bool has(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return names_.find(name) != names_.end();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::set<std::string, std::less<>> names_;
};

}  // namespace bm
