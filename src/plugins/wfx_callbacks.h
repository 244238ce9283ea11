#pragma once
// What WFX plug-ins call back: progress (the running transfer's cancel
// flag), log lines (the event `wfx-log`), requests for a value from the user
// (the event `wfx-request`, answered by `wfx_answer`) and the password store.
#include <cstdint>
#include <optional>
#include <string>

#include "base/job_hooks.h"
#include "plugins/plugin_abi.h"

namespace bm::plugins {

tProgressProc wfx_progress_callback();
tProgressProcW wfx_progress_callback_w();
tLogProc wfx_log_callback();
tLogProcW wfx_log_callback_w();
tRequestProc wfx_request_callback();
tRequestProcW wfx_request_callback_w();
tCryptProc wfx_crypt_callback();
tCryptProcW wfx_crypt_callback_w();

// Asks the user through the page: the value, or nothing when cancelled. A
// request that no page can hear, or whose page goes away before answering,
// is cancelled, so the caller never waits forever.
std::optional<std::string> wfx_request_proc(int32_t number, int32_t kind, const std::string& title,
                                            const std::string& text, const std::string& value);
void wfx_log_proc(int32_t number, int32_t type, const std::string& text);

// Hands the answer to the request `id`; an id not pending is ignored.
void wfx_answer(uint64_t id, bool ok, const std::string& value);
// Cancels every request still waiting (the application is on its way out).
void wfx_cancel_pending_requests();

// The running transfer's hooks, read by the plug-ins' progress callback.
// Set for the length of one transfer on the wfx thread.
class ActiveTransfer {
 public:
  explicit ActiveTransfer(const JobHooks& hooks);
  ~ActiveTransfer();
  ActiveTransfer(const ActiveTransfer&) = delete;
  ActiveTransfer& operator=(const ActiveTransfer&) = delete;
};
// True while a transfer runs and its job is cancelled.
bool wfx_cancel_requested();

// The password callback's work (crypt modes 1 to 6), answering a WFX file
// result code. `password` is the password to save (mode 1) or the target
// connection (modes 4, 5); a loaded password goes to `write`.
int32_t wfx_crypt_proc(int32_t number, int32_t mode, const std::string& connection, const std::string& password,
                       int32_t maxlen, const std::function<void(const std::string&)>& write);

}  // namespace bm::plugins
