#pragma once
// The keychain: secrets the program must remember (API keys, connection and
// plug-in passwords) kept by the system's secret store, never in our files.
// Items are generic passwords of the account "brindlemoss", told apart by a
// service name such as "brindlemoss/net/<connId>".
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

inline constexpr std::string_view kKeychainAccount = "brindlemoss";
inline constexpr std::string_view kAiService = "brindlemoss/ai";
inline constexpr std::string_view kNetService = "brindlemoss/net";
inline constexpr std::string_view kWfxService = "brindlemoss/wfx";

// The prefix, then a slash and each part exactly as given (no escaping).
std::string keychain_service(std::string_view prefix, std::initializer_list<std::string_view> parts);

class Keychain {
 public:
  virtual ~Keychain() = default;
  // The stored secret (possibly empty), or nothing: no item, or the store
  // could not be reached.
  virtual std::optional<std::string> find(std::string_view service) = 0;
  // Adds the item or replaces its secret.
  virtual bool store(std::string_view service, std::string_view secret) = 0;
  // False also when there was no such item.
  virtual bool remove(std::string_view service) = 0;
};

// Secrets in memory: tests, and a stand-in where no store is wanted.
class MemoryKeychain : public Keychain {
 public:
  std::optional<std::string> find(std::string_view service) override;
  bool store(std::string_view service, std::string_view secret) override;
  bool remove(std::string_view service) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> items_;
};

// The keychain every command uses: the one set, else the default the
// desktop module enters (the system's secret store); with neither, nothing
// is found and nothing kept.
void set_keychain(std::shared_ptr<Keychain> keychain);
void set_default_keychain(std::function<std::shared_ptr<Keychain>()> make);
std::optional<std::string> keychain_get_password(std::string_view service);
bool keychain_store_password(std::string_view service, std::string_view secret);
bool keychain_delete_password(std::string_view service);

}  // namespace bm
