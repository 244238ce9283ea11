/*
 * Connects the C callbacks that WFX plug-ins call to the application. The ANSI and wide variants
 * convert their strings and meet in shared functions for logging, requests and passwords. A
 * request registers a promise under a new id, emits an event and blocks its thread until
 * wfx_answer or the exit hook fulfils the promise, or until the page is gone. Progress callbacks
 * poll the hooks that ActiveTransfer has installed. The pending map and the active slot each have
 * their own mutex.
 */
#include "plugins/wfx_callbacks.h"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "plugins/plugin_strings.h"
#include "plugins/wfx_host.h"

namespace bm::plugins {
namespace {

using Answer = std::optional<std::string>;

// Removing an entry under the mutex confers the sole right to settle its promise, which matters
// because set_value throws when called twice.
struct PendingRequests {
  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<std::promise<Answer>>> by_id;
};
PendingRequests& pending() {
  // Never freed, so threads still running while statics are destroyed find it intact.
  static auto* all = new PendingRequests;
  return *all;
}
std::atomic<uint64_t> g_last_request_id{0};

// Finds and erases under one lock, so of two competing callers one gets the promise and the other
// null.
std::shared_ptr<std::promise<Answer>> take_pending(uint64_t id) {
  PendingRequests& all = pending();
  std::lock_guard lock(all.mutex);
  auto it = all.by_id.find(id);
  if (it == all.by_id.end()) return nullptr;
  auto promise = std::move(it->second);
  all.by_id.erase(it);
  return promise;
}

// How often a waiting request looks whether its page is still there.
constexpr std::chrono::milliseconds kPageCheck{200};

// Borrows the hooks of the running transfer; null means that none is running.
struct Active {
  std::mutex mutex;
  const JobHooks* hooks = nullptr;
};
Active& active() {
  static auto* slot = new Active;
  return *slot;
}

// These kinds are answered by the return value alone, so their text buffer is neither read nor
// written.
bool is_message_kind(int kind) { return kind == RT_MsgOK || kind == RT_MsgYesNo || kind == RT_MsgOKCancel; }

// ---- the C callbacks ------------------------------------------------------

int progress_ansi(int, char*, char*, int) { return wfx_cancel_requested() ? 1 : 0; }
// A result of 1 tells the plug-in to abort the transfer, 0 to carry on.
int progress_wide(int, WCHAR*, WCHAR*, int) { return wfx_cancel_requested() ? 1 : 0; }

void log_ansi(int number, int type, char* text) { wfx_log_proc(number, type, from_ansi(text, kMaxCallbackString)); }
void log_wide(int number, int type, WCHAR* text) { wfx_log_proc(number, type, from_wide(text, kMaxCallbackString)); }

BOOL request_ansi(int number, int kind, char* title, char* text, char* buffer, int maxlen) {
  std::string proposed;
  if (!is_message_kind(kind) && buffer != nullptr && maxlen > 0) proposed = from_ansi(buffer, static_cast<size_t>(maxlen));
  Answer answer = wfx_request_proc(number, kind, from_ansi(title, kMaxCallbackString),
                                   from_ansi(text, kMaxCallbackString), proposed);
  // On cancel the plug-in's buffer keeps what it held.
  if (!answer) return 0;
  if (!is_message_kind(kind)) write_ansi(buffer, maxlen, *answer);
  return 1;
}

BOOL request_wide(int number, int kind, WCHAR* title, WCHAR* text, WCHAR* buffer, int maxlen) {
  std::string proposed;
  if (!is_message_kind(kind) && buffer != nullptr && maxlen > 0) proposed = from_wide(buffer, static_cast<size_t>(maxlen));
  Answer answer = wfx_request_proc(number, kind, from_wide(title, kMaxCallbackString),
                                   from_wide(text, kMaxCallbackString), proposed);
  if (!answer) return 0;
  if (!is_message_kind(kind)) write_wide(buffer, maxlen, *answer);
  return 1;
}

int crypt_ansi(int number, int, int mode, char* connection, char* password, int maxlen) {
  // The password is copied into a string before the call, so writing a found one into the same
  // buffer cannot disturb the input.
  return wfx_crypt_proc(number, mode, from_ansi(connection, kMaxCallbackString),
                        from_ansi(password, kMaxCallbackString), maxlen,
                        [&](const std::string& found) { write_ansi(password, maxlen, found); });
}

int crypt_wide(int number, int, int mode, WCHAR* connection, WCHAR* password, int maxlen) {
  return wfx_crypt_proc(number, mode, from_wide(connection, kMaxCallbackString),
                        from_wide(password, kMaxCallbackString), maxlen,
                        [&](const std::string& found) { write_wide(password, maxlen, found); });
}

}  // namespace

tProgressProc wfx_progress_callback() { return progress_ansi; }
tProgressProcW wfx_progress_callback_w() { return progress_wide; }
tLogProc wfx_log_callback() { return log_ansi; }
tLogProcW wfx_log_callback_w() { return log_wide; }
tRequestProc wfx_request_callback() { return request_ansi; }
tRequestProcW wfx_request_callback_w() { return request_wide; }
tCryptProc wfx_crypt_callback() { return crypt_ansi; }
tCryptProcW wfx_crypt_callback_w() { return crypt_wide; }

std::optional<std::string> wfx_request_proc(int32_t number, int32_t kind, const std::string& title,
                                            const std::string& text, const std::string& value) {
  AppHandle* app = wfx_app();
  if (app == nullptr) return std::nullopt;
  uint64_t id = ++g_last_request_id;
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  {
    PendingRequests& all = pending();
    std::lock_guard lock(all.mutex);
    // Must come before the emit: an answer to an id not yet in the map would be dropped and the
    // wait would go on.
    all.by_id[id] = promise;
  }
  // Read before the emit, so a page that reloads in between is noticed: has_page is true again,
  // but the count differs.
  uint64_t gone_before = app->pages_gone();
  bm::Json payload = bm::Json::object();
  payload["id"] = id;
  payload["kind"] = kind;
  payload["plugin"] = wfx_plugin_name(number).value_or("");
  payload["title"] = title;
  payload["text"] = text;
  payload["value"] = value;
  app->emit("wfx-request", payload);
  // No time-out: the user may take as long as they like, but a request whose
  // page is gone can never be answered.
  while (answer.wait_for(kPageCheck) != std::future_status::ready) {
    if (!app->has_page() || app->pages_gone() != gone_before) {
      // Getting the promise back means that nobody is answering, so giving up is final. Null means
      // another thread is about to fulfil it, and the loop waits on.
      if (auto mine = take_pending(id)) return std::nullopt;
      // wfx_answer took it meanwhile: its answer is on the way.
    }
  }
  // Whoever fulfils a promise has already removed its entry, so this normally finds nothing.
  take_pending(id);
  try {
    // Throws if the promise was dropped without a value; that counts as a cancel.
    return answer.get();
  } catch (...) {
    return std::nullopt;
  }
}

void wfx_answer(uint64_t id, bool ok, const std::string& value) {
  // A refusal becomes an empty optional, distinct from an accepted empty string. The value is set
  // after the map's lock is released.
  if (auto promise = take_pending(id)) promise->set_value(ok ? Answer(value) : Answer());
}

void wfx_cancel_pending_requests() {
  std::map<uint64_t, std::shared_ptr<std::promise<Answer>>> all;
  {
    PendingRequests& requests = pending();
    std::lock_guard lock(requests.mutex);
    // Swapping empties the map at once, so a late wfx_answer finds no entry and cannot set a
    // promise a second time.
    all.swap(requests.by_id);
  }
  for (auto& [id, promise] : all) promise->set_value(std::nullopt);
}

void wfx_log_proc(int32_t number, int32_t type, const std::string& text) {
  // Other message types are dropped before any event is built.
  if (type != MSGTYPE_CONNECT && type != MSGTYPE_DISCONNECT && type != MSGTYPE_IMPORTANTERROR) return;
  AppHandle* app = wfx_app();
  if (app == nullptr) return;
  bm::Json payload = bm::Json::object();
  payload["plugin"] = wfx_plugin_name(number).value_or("");
  payload["msgType"] = type;
  payload["text"] = text;
  app->emit("wfx-log", payload);
}

ActiveTransfer::ActiveTransfer(const JobHooks& hooks) {
  std::lock_guard lock(active().mutex);
  // Stores the address, not a copy, so the hooks must outlive this object. The destructor resets
  // to null rather than to a former value, so transfers must not nest.
  active().hooks = &hooks;
}

ActiveTransfer::~ActiveTransfer() {
  std::lock_guard lock(active().mutex);
  active().hooks = nullptr;
}

bool wfx_cancel_requested() {
  std::lock_guard lock(active().mutex);
  // cancelled() runs under the lock, so ~ActiveTransfer cannot return while another thread is
  // still using the hooks.
  return active().hooks != nullptr && active().hooks->cancelled();
}

}  // namespace bm::plugins
