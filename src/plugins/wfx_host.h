#pragma once
// File-system (WFX) plug-in instances and the one thread that calls them.
//
// Every call into a WFX plug-in runs on the thread named `wfx`: commands hand
// it one job at a time with `run_on_wfx_thread` (from the blocking pool,
// never from the wfx thread itself) and wait for the job's result. Jobs run
// in the order they were handed over, so a plug-in that waits for the user
// holds up every WFX command behind it. An instance is set up inside the
// first job that names its path and lives, never shut down, until the
// process ends.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "base/app_handle.h"
#include "base/result.h"
#include "plugins/plugin_abi.h"

namespace bm::plugins {

struct WfxPlugin {
  FsFindCloseFn find_close = nullptr;
  FsFindFirstWFn find_first_w = nullptr;
  FsFindNextWFn find_next_w = nullptr;
  FsFindFirstFn find_first = nullptr;
  FsFindNextFn find_next = nullptr;
  FsMkDirWFn mkdir_w = nullptr;
  FsMkDirFn mkdir = nullptr;
  FsDeleteFileWFn delete_file_w = nullptr;
  FsDeleteFileFn delete_file = nullptr;
  FsRemoveDirWFn remove_dir_w = nullptr;
  FsRemoveDirFn remove_dir = nullptr;
  FsRenMovFileWFn renmov_w = nullptr;
  FsRenMovFileFn renmov = nullptr;
  FsGetFileWFn get_file_w = nullptr;
  FsGetFileFn get_file = nullptr;
  FsPutFileWFn put_file_w = nullptr;
  FsPutFileFn put_file = nullptr;
  FsExecuteFileWFn execute_w = nullptr;
  FsExecuteFileFn execute = nullptr;
  FsStatusInfoWFn status_info_w = nullptr;
  FsStatusInfoFn status_info = nullptr;
  FsDisconnectWFn disconnect_w = nullptr;
  FsDisconnectFn disconnect = nullptr;
  int32_t number = 0;
};

// The instance of the plug-in at `path` (exact path), set up on first use:
// exports resolved, a number taken, the display name recorded, then
// FsSetDefaultParams, FsInit, FsInitW, FsSetCryptCallbackW and
// FsSetCryptCallback, each when exported. Runs only on the wfx thread.
Result<const WfxPlugin*> wfx_plugin_get(const std::string& path);

// The root name the plug-in reports (FsGetDefRootName), trimmed of white
// space and backslashes; nothing when it reports none. Any thread.
std::optional<std::string> wfx_default_root_name(const std::string& path);

// The display name of plug-in number `number`, when one was set up.
std::optional<std::string> wfx_plugin_name(int32_t number);

// The application whose pages hear the plug-ins' requests and log lines.
// Until one is set, requests are cancelled at once and log lines dropped.
void wfx_set_app(AppHandle* app);
AppHandle* wfx_app();

// Queues `job` for the wfx thread, starting the thread first when needed.
Status wfx_thread_post(std::function<void()> job);

// Runs `work` (returning a Result) on the wfx thread and waits, without a
// time-out, for what it returns.
template <class Work>
auto run_on_wfx_thread(Work work) -> decltype(work()) {
  using R = decltype(work());
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  Status posted = wfx_thread_post([promise, work = std::move(work)]() mutable { promise->set_value(work()); });
  if (!posted) return posted.error();
  try {
    return future.get();
  } catch (...) {
    // The job ended without a result (it failed abnormally).
    return Error::msg("wfx 작업 응답 없음");
  }
}

}  // namespace bm::plugins
