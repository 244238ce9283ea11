/*
 * Sets up WFX plug-ins, keeps one instance for each path, and runs the queue that feeds the wfx
 * thread. A posted job is taken by the thread's loop and, inside it, wfx_plugin_get finds or
 * builds the instance it needs. Each instance has a number that is given to the plug-in with the
 * callbacks; a callback passes it back, and wfx_plugin_name turns it into a display name.
 * Instances, names and queue each have their own lock and are never freed, so the detached thread
 * can use them until the process ends.
 */
#include "plugins/wfx_host.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "base/paths.h"
#include "base/utf8.h"
#include "plugins/plugin_loader.h"
#include "plugins/plugin_register.h"
#include "plugins/plugin_strings.h"
#include "plugins/wfx_callbacks.h"

namespace bm::plugins {
namespace {

// ---- instances and names ------------------------------------------------

struct Instances {
  std::mutex mutex;
  // Held by pointer and never erased, so the addresses wfx_plugin_get gives out stay valid.
  std::map<std::string, std::unique_ptr<WfxPlugin>> by_path;
};
Instances& instances() {
  static auto* all = new Instances;  // instances are never freed
  return *all;
}

// Kept apart from the instances so that a name is recorded, and can be looked up, while its
// plug-in is still being set up.
struct Names {
  std::mutex mutex;
  std::map<int32_t, std::string> by_number;
};
Names& names() {
  static auto* all = new Names;
  return *all;
}

// Incremented before use, so the first plug-in gets 1 and 0 stays the mark of an instance without
// a number.
std::atomic<int32_t> g_next_number{0};
std::atomic<AppHandle*> g_app{nullptr};

// Prefers the root name the plug-in reports, then the stem of its file name, then plain "wfx".
std::string display_name(const std::string& path) {
  if (auto root = wfx_default_root_name(path)) return *root;
  return plugin_file_stem(path).value_or("wfx");
}

// The settings file handed to the plug-in: wfx.ini in the application data
// folder, or in the temporary folder before the application is set up.
std::string settings_file() {
  std::filesystem::path folder = wfx_app() != nullptr ? app_data_dir() : std::filesystem::temp_directory_path();
  return utf8_lossy((folder / "wfx.ini").string());
}

void set_default_params(void* library) {
  auto set_params = plugin_export<FsSetDefaultParamsFn>(library, "FsSetDefaultParams");
  if (set_params == nullptr) return;
  FsDefaultParamStruct params;
  std::memset(&params, 0, sizeof params);
  // The structure states its own size and the interface version, here 2.20, so the plug-in can
  // tell what it was given.
  params.size = sizeof params;
  params.PluginInterfaceVersionLow = 20;
  params.PluginInterfaceVersionHi = 2;
  std::string ini = settings_file();
  // Copies at most one byte less than the field holds; the zeroed structure supplies the
  // terminator even when a long path is cut.
  std::memcpy(params.DefaultIniName, ini.data(), std::min(ini.size(), sizeof params.DefaultIniName - 1));
  set_params(&params);
}

// A plug-in may export both the ANSI and the wide form, and then both are called. They get the
// same number, so callbacks of either kind lead to the same instance.
void hand_over_callbacks(void* library, int32_t number) {
  if (auto init = plugin_export<FsInitFn>(library, "FsInit")) {
    init(number, wfx_progress_callback(), wfx_log_callback(), wfx_request_callback());
  }
  if (auto init = plugin_export<FsInitWFn>(library, "FsInitW")) {
    init(number, wfx_progress_callback_w(), wfx_log_callback_w(), wfx_request_callback_w());
  }
  if (auto set_crypt = plugin_export<FsSetCryptCallbackWFn>(library, "FsSetCryptCallbackW")) {
    set_crypt(wfx_crypt_callback_w(), number, FS_CRYPTOPT_MASTERPASS_SET);
  }
  if (auto set_crypt = plugin_export<FsSetCryptCallbackFn>(library, "FsSetCryptCallback")) {
    set_crypt(wfx_crypt_callback(), number, FS_CRYPTOPT_MASTERPASS_SET);
  }
}

// A function the plug-in does not export stays null. Only the find functions are required, and
// wfx_plugin_get checks those; callers must test the others before use.
void resolve_exports(void* library, WfxPlugin& p) {
  p.find_first_w = plugin_export<FsFindFirstWFn>(library, "FsFindFirstW");
  p.find_next_w = plugin_export<FsFindNextWFn>(library, "FsFindNextW");
  p.find_first = plugin_export<FsFindFirstFn>(library, "FsFindFirst");
  p.find_next = plugin_export<FsFindNextFn>(library, "FsFindNext");
  p.mkdir_w = plugin_export<FsMkDirWFn>(library, "FsMkDirW");
  p.mkdir = plugin_export<FsMkDirFn>(library, "FsMkDir");
  p.delete_file_w = plugin_export<FsDeleteFileWFn>(library, "FsDeleteFileW");
  p.delete_file = plugin_export<FsDeleteFileFn>(library, "FsDeleteFile");
  p.remove_dir_w = plugin_export<FsRemoveDirWFn>(library, "FsRemoveDirW");
  p.remove_dir = plugin_export<FsRemoveDirFn>(library, "FsRemoveDir");
  p.renmov_w = plugin_export<FsRenMovFileWFn>(library, "FsRenMovFileW");
  p.renmov = plugin_export<FsRenMovFileFn>(library, "FsRenMovFile");
  p.get_file_w = plugin_export<FsGetFileWFn>(library, "FsGetFileW");
  p.get_file = plugin_export<FsGetFileFn>(library, "FsGetFile");
  p.put_file_w = plugin_export<FsPutFileWFn>(library, "FsPutFileW");
  p.put_file = plugin_export<FsPutFileFn>(library, "FsPutFile");
  p.execute_w = plugin_export<FsExecuteFileWFn>(library, "FsExecuteFileW");
  p.execute = plugin_export<FsExecuteFileFn>(library, "FsExecuteFile");
  p.status_info_w = plugin_export<FsStatusInfoWFn>(library, "FsStatusInfoW");
  p.status_info = plugin_export<FsStatusInfoFn>(library, "FsStatusInfo");
  p.disconnect_w = plugin_export<FsDisconnectWFn>(library, "FsDisconnectW");
  p.disconnect = plugin_export<FsDisconnectFn>(library, "FsDisconnect");
}

// ---- the wfx thread -------------------------------------------------------

struct JobQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> jobs;
  // Guarded by the mutex; set once the thread has been created and never cleared, as the thread
  // does not end.
  bool running = false;
};
JobQueue& queue() {
  static auto* q = new JobQueue;  // the thread outlives every other object
  return *q;
}

void* wfx_thread_main(void*) {
  ::pthread_setname_np(::pthread_self(), "wfx");
  JobQueue& q = queue();
  for (;;) {
    // Declared inside the loop so that the job and all it captured are destroyed before the next
    // wait. A caller whose job threw is waiting for exactly that release of the promise.
    std::function<void()> job;
    {
      std::unique_lock lock(q.mutex);
      // The condition covers spurious wake-ups as well as jobs queued before the thread first
      // waits.
      q.ready.wait(lock, [&] { return !q.jobs.empty(); });
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
    }
    // A job that throws drops its reply channel: its caller hears that the
    // job gave no answer, and the thread goes on with the next one.
    try {
      // Runs with the lock released, so other threads can queue jobs during a long plug-in call.
      job();
    } catch (...) {
    }
  }
  return nullptr;
}

// Starts the thread once; the caller holds the queue's lock.
bool start_thread_locked(JobQueue& q) {
  if (q.running) return true;
  // The stack is 2u << 20 bytes, that is 2 MiB, and the thread is detached because nothing joins
  // it.
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  ::pthread_attr_setstacksize(&attr, 2u << 20);
  ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  bool started = ::pthread_create(&thread, &attr, wfx_thread_main, nullptr) == 0;
  ::pthread_attr_destroy(&attr);
  // After a failed creation this stays false, so the next post tries again.
  q.running = started;
  return started;
}

}  // namespace

std::optional<std::string> wfx_default_root_name(const std::string& path) {
  auto library = load_plugin_library(path);
  if (!library) return std::nullopt;
  auto get_root = plugin_export<FsGetDefRootNameFn>(library.value(), "FsGetDefRootName");
  if (get_root == nullptr) return std::nullopt;
  char buffer[260] = {};
  get_root(buffer, sizeof buffer);
  std::string name = from_ansi(buffer, sizeof buffer);
  std::string_view text = trim_space(name);
  while (!text.empty() && text.front() == '\\') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// Returns the stored instance or builds one. The lock is dropped during set-up because plug-in
// code runs there and may call back. A failed set-up stores no instance, so the next call starts
// afresh.
Result<const WfxPlugin*> wfx_plugin_get(const std::string& path) {
  {
    Instances& all = instances();
    std::lock_guard lock(all.mutex);
    if (auto it = all.by_path.find(path); it != all.by_path.end()) return it->second.get();
  }
  auto library = load_plugin_library(path);
  if (!library) return library.error();
  auto plugin = std::make_unique<WfxPlugin>();
  plugin->find_close = plugin_export<FsFindCloseFn>(library.value(), "FsFindClose");
  if (plugin->find_close == nullptr) return Error::msg("WFX 플러그인이 아닙니다 (FsFindClose 없음)");
  plugin->number = ++g_next_number;
  resolve_exports(library.value(), *plugin);
  // Both functions of a pair must be of the same kind: a wide FsFindFirstW with only an ANSI
  // FsFindNext does not count.
  bool wide_pair = plugin->find_first_w != nullptr && plugin->find_next_w != nullptr;
  bool ansi_pair = plugin->find_first != nullptr && plugin->find_next != nullptr;
  if (!wide_pair && !ansi_pair) return Error::msg("WFX 필수 함수(FsFindFirst/FsFindNext)를 찾을 수 없습니다");
  {
    Names& all = names();
    std::lock_guard lock(all.mutex);
    // Recorded before the callbacks are handed over, since a plug-in may ask for a password from
    // within its init call and wfx_crypt_proc needs the name.
    all.by_number[plugin->number] = display_name(path);
  }
  set_default_params(library.value());
  hand_over_callbacks(library.value(), plugin->number);
  Instances& all = instances();
  std::lock_guard lock(all.mutex);
  auto [it, inserted] = all.by_path.emplace(path, std::move(plugin));
  return it->second.get();
}

std::optional<std::string> wfx_plugin_name(int32_t number) {
  Names& all = names();
  std::lock_guard lock(all.mutex);
  auto it = all.by_number.find(number);
  if (it == all.by_number.end()) return std::nullopt;
  return it->second;
}

void wfx_set_app(AppHandle* app) { g_app.store(app); }
AppHandle* wfx_app() { return g_app.load(); }

Status wfx_thread_post(std::function<void()> job) {
  JobQueue& q = queue();
  std::lock_guard lock(q.mutex);
  // Checked before the job is queued, so a failed start leaves no job behind that the caller was
  // told had failed. Holding the lock keeps two first posts from starting two threads.
  if (!start_thread_locked(q)) return Error::msg("wfx 스레드 생성 실패");
  q.jobs.push_back(std::move(job));
  q.ready.notify_one();
  return {};
}

}  // namespace bm::plugins
