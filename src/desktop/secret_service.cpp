/*
 * Keeps secrets in the freedesktop Secret Service through libsecret, with a time limit on each
 * blocking call. find, store and remove follow one path: reachable() asks the session bus under
 * one limit, then the libsecret call runs under the other. Both steps go through BoundedCall,
 * which runs the work on a detached thread and waits for its result. A refusal, an error and a
 * timeout look the same to the caller: no secret, or false. The keychain object holds only the two
 * limits, so no answer is cached between calls.
 */
#include "desktop/secret_service.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <functional>
#include <thread>

#include "base/utf8.h"

namespace bm {
namespace {

// An entry is found again by this schema name, the account and the service, so a change to the
// name or the attribute names would leave secrets already stored out of reach. The null entry ends
// the attribute list.
const SecretSchema* password_schema() {
  static const SecretSchema schema = {
      "com.brindlemoss.app.Password",
      SECRET_SCHEMA_NONE,
      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// One call on a thread of its own, so that the caller can give up on it: the
// thread keeps what it needs and finishes (or is cancelled) on its own.
template <class T>
class BoundedCall {
 public:
  // The call must own what it uses: after a timeout its thread may still be running when the
  // caller's data is gone.
  static std::optional<T> run(std::function<T(GCancellable*)> call, std::chrono::milliseconds limit) {
    auto shared = std::make_shared<BoundedCall>();
    try {
      std::thread([shared, call = std::move(call)] {
        T result = call(shared->cancellable_);
        // Locked only after the call is done, so the waiter can wake at its limit while the call
        // is still blocked.
        std::lock_guard lock(shared->mutex_);
        shared->result_ = std::move(result);
        shared->done_.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      return std::nullopt;  // no thread to be had
    }
    std::unique_lock lock(shared->mutex_);
    // The predicate also covers a result set before the wait began and a wake-up without cause. T
    // may itself be an empty optional; has_value() then still says that the call ended.
    if (!shared->done_.wait_for(lock, limit, [&] { return shared->result_.has_value(); })) {
      g_cancellable_cancel(shared->cancellable_);
      return std::nullopt;
    }
    return std::move(shared->result_);
  }

  BoundedCall() : cancellable_(g_cancellable_new()) {}
  ~BoundedCall() { g_object_unref(cancellable_); }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<T> result_;
};

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";

bool has_name(GVariant* names, const char* wanted) {
  GVariantIter* iter = nullptr;
  const gchar* name = nullptr;
  bool found = false;
  g_variant_get(names, "(as)", &iter);
  while (!found && g_variant_iter_loop(iter, "&s", &name)) found = g_strcmp0(name, wanted) == 0;
  g_variant_iter_free(iter);
  return found;
}

// Null stands for every failure, a reply of another type included; a reply that is not null is the
// caller's to unref. The -1 is GLib's default timeout, and the cancellable can end the wait
// sooner.
GVariant* ask_bus(GDBusConnection* bus, const char* method, GVariant* args, const char* reply_type,
                  GCancellable* cancellable) {
  return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", method, args,
                                     G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, -1,
                                     cancellable, nullptr);
}

// A session bus exists and the Secret Service runs on it or can be started.
bool secret_service_reachable(GCancellable* cancellable) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr);
  if (bus == nullptr) return false;
  bool reachable = false;
  if (GVariant* owned = ask_bus(bus, "NameHasOwner", g_variant_new("(s)", kSecretServiceName), "(b)",
                                cancellable)) {
    gboolean has_owner = FALSE;
    g_variant_get(owned, "(b)", &has_owner);
    reachable = has_owner == TRUE;
    g_variant_unref(owned);
  }
  // No owner means the service is not running now; the bus may still be able to start it on the
  // first call.
  if (!reachable) {
    if (GVariant* names = ask_bus(bus, "ListActivatableNames", nullptr, "(as)", cancellable)) {
      reachable = has_name(names, kSecretServiceName);
      g_variant_unref(names);
    }
  }
  g_object_unref(bus);
  return reachable;
}

class SecretServiceKeychain : public Keychain {
 public:
  SecretServiceKeychain(std::chrono::milliseconds reach_limit, std::chrono::milliseconds answer_limit)
      : reach_limit_(reach_limit), limit_(answer_limit) {}

  std::optional<std::string> find(std::string_view service) override {
    if (!reachable()) return std::nullopt;
    // Two levels of optional: the outer is empty on a timeout or when no thread could start, the
    // inner when the lookup found nothing or failed.
    auto found = BoundedCall<std::optional<std::string>>::run(
        [service = std::string(service)](GCancellable* cancellable) -> std::optional<std::string> {
          GError* error = nullptr;
          SecretValue* value = secret_password_lookup_binary_sync(
              password_schema(), cancellable, &error, "account", std::string(kKeychainAccount).c_str(),
              "service", service.c_str(), nullptr);
          if (error != nullptr) g_error_free(error);
          if (value == nullptr) return std::nullopt;
          gsize length = 0;
          const gchar* data = secret_value_get(value, &length);
          std::string secret = utf8_lossy(std::string_view(data, length));
          secret_value_unref(value);
          return secret;
        },
        limit_);
    return found ? *found : std::nullopt;
  }

  bool store(std::string_view service, std::string_view secret) override {
    if (!reachable()) return false;
    auto stored = BoundedCall<bool>::run(
        [service = std::string(service), secret = std::string(secret)](GCancellable* cancellable) {
          SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                                "text/plain");
          std::string label = std::string(kKeychainAccount) + " (" + service + ")";
          GError* error = nullptr;
          // An entry with the same account and service is replaced; the label is only for display
          // and plays no part in the lookup.
          gboolean ok = secret_password_store_binary_sync(
              password_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, cancellable,
              &error, "account", std::string(kKeychainAccount).c_str(), "service", service.c_str(),
              nullptr);
          secret_value_unref(value);
          if (error != nullptr) g_error_free(error);
          return ok == TRUE;
        },
        limit_);
    return stored.value_or(false);
  }

  // False also when there was no entry to remove, since libsecret reports whether something was
  // cleared.
  bool remove(std::string_view service) override {
    if (!reachable()) return false;
    auto removed = BoundedCall<bool>::run(
        [service = std::string(service)](GCancellable* cancellable) {
          GError* error = nullptr;
          gboolean ok = secret_password_clear_sync(password_schema(), cancellable, &error, "account",
                                                   std::string(kKeychainAccount).c_str(), "service",
                                                   service.c_str(), nullptr);
          if (error != nullptr) g_error_free(error);
          return ok == TRUE;
        },
        limit_);
    return removed.value_or(false);
  }

 private:
  // Asked anew each time: the service may come and go with the session.
  bool reachable() const {
    return BoundedCall<bool>::run(secret_service_reachable, reach_limit_).value_or(false);
  }

  std::chrono::milliseconds reach_limit_;
  std::chrono::milliseconds limit_;
};

}  // namespace

std::shared_ptr<Keychain> secret_service_keychain(std::chrono::milliseconds reach_limit,
                                                  std::chrono::milliseconds answer_limit) {
  return std::make_shared<SecretServiceKeychain>(reach_limit, answer_limit);
}

}  // namespace bm
