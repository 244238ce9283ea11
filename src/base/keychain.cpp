/*
 * Routes the password calls to one process-wide Keychain, chosen on first use. The slot wins if
 * filled, else the default maker is asked, else a NoKeychain steps in, and the choice is kept. A
 * maker set after that takes effect only once set_keychain(nullptr) has emptied the slot. Calls on
 * the keychain itself run outside the shared mutex, so an implementation used from several threads
 * needs its own lock, as MemoryKeychain has.
 */
#include "base/keychain.h"

namespace bm {
namespace {

// Where no store exists: nothing is found, nothing is kept.
class NoKeychain final : public Keychain {
 public:
  std::optional<std::string> find(std::string_view) override { return std::nullopt; }
  bool store(std::string_view, std::string_view) override { return false; }
  bool remove(std::string_view) override { return false; }
};

// A function-local static is built on first call, so setting the maker during another file's
// static initialisation works too.
std::function<std::shared_ptr<Keychain>()>& default_keychain_maker() {
  static std::function<std::shared_ptr<Keychain>()> make;
  return make;
}

std::mutex& keychain_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Keychain>& keychain_slot() {
  static std::shared_ptr<Keychain> slot;
  return slot;
}

std::shared_ptr<Keychain> current_keychain() {
  std::lock_guard lock(keychain_mutex());
  auto& slot = keychain_slot();
  if (!slot) {
    auto& make = default_keychain_maker();
    // Runs with keychain_mutex held, so the maker must not call the setters or password functions,
    // which lock the same non-recursive mutex.
    slot = make ? make() : nullptr;
  }
  if (!slot) slot = std::make_shared<NoKeychain>();
  // Returns a shared copy, so a call in progress keeps its keychain alive while set_keychain
  // replaces the slot.
  return slot;
}

}  // namespace

std::string keychain_service(std::string_view prefix, std::initializer_list<std::string_view> parts) {
  std::string service(prefix);
  for (std::string_view part : parts) {
    // "brindlemoss/net" with the part "7" gives "brindlemoss/net/7"; without parts the prefix
    // comes back unchanged.
    service += '/';
    service += part;
  }
  return service;
}

std::optional<std::string> MemoryKeychain::find(std::string_view service) {
  std::lock_guard lock(mutex_);
  // The map's std::less<> comparator allows lookup by string_view without building a string.
  auto it = items_.find(service);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

bool MemoryKeychain::store(std::string_view service, std::string_view secret) {
  std::lock_guard lock(mutex_);
  items_.insert_or_assign(std::string(service), std::string(secret));
  return true;
}

bool MemoryKeychain::remove(std::string_view service) {
  std::lock_guard lock(mutex_);
  auto it = items_.find(service);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

void set_keychain(std::shared_ptr<Keychain> keychain) {
  std::lock_guard lock(keychain_mutex());
  keychain_slot() = std::move(keychain);
}

void set_default_keychain(std::function<std::shared_ptr<Keychain>()> make) {
  std::lock_guard lock(keychain_mutex());
  default_keychain_maker() = std::move(make);
}

std::optional<std::string> keychain_get_password(std::string_view service) {
  return current_keychain()->find(service);
}

bool keychain_store_password(std::string_view service, std::string_view secret) {
  return current_keychain()->store(service, secret);
}

bool keychain_delete_password(std::string_view service) {
  return current_keychain()->remove(service);
}

}  // namespace bm
