#pragma once
// What both hosts share: the application handle (states, runtime, events,
// main-thread work, exit and restart), the route of every invocation
// (shell operations permission-checked, everything else to the command
// handler) and the asynchronous URI-scheme handlers.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/app_handle.h"
#include "base/invocation.h"
#include "shell/dialog_service.h"
#include "shell/event_bus.h"
#include "shell/window_service.h"
#include "webui/context.h"

typedef struct _GMainLoop GMainLoop;

namespace bm {

// One request of an application scheme (purimg): the path after the host,
// e.g. "/<token>/<id>".
struct SchemeRequest {
  std::string path;
  std::string query;
};
struct SchemeResponse {
  int status = 200;
  std::string content_type = "application/octet-stream";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond the content type
};
using SchemeDone = std::function<void(SchemeResponse)>;
using SchemeHandler = std::function<void(AppHandle&, const SchemeRequest&, SchemeDone)>;

// Whether the diagnostic lines of BM_SHELL_TRACE=1 are wanted.
bool shell_trace_enabled();
void shell_trace(const std::string& line);
// A step of the process's start with its wall clock time in milliseconds
// since 1970, so a bench can set it beside the moment it started the process.
void trace_start_step(const std::string& step);

class ShellCore : public AppHandle {
 public:
  ShellCore(AppContext context, InvokeHandler handler, unsigned workers = 0);
  ~ShellCore() override;

  StateStore& states() override { return states_; }
  Runtime& runtime() override { return *runtime_; }
  void emit(const std::string& event, const bm::Json& payload) override;
  void emit_to(const std::string& window, const std::string& event, const bm::Json& payload) override;
  void emit_text_to(const std::string& window, const std::string& event, const std::string& payload_json) override;
  bool has_page() override { return open_pages_.load() > 0; }
  uint64_t pages_gone() override { return pages_gone_.load(); }
  void run_on_main(std::function<void()> fn) override;
  void exit(int code) override;
  void restart() override;

  // Routes one call; the reply goes out through inv.respond (any thread).
  void invoke(Invocation inv);
  void serve_scheme(const std::string& scheme, const SchemeRequest& request, SchemeDone done);
  void add_scheme(std::string scheme, SchemeHandler handler);

  const AppContext& context() const { return context_; }
  EventBus& bus() { return bus_; }
  void set_windows(WindowService* windows) { windows_ = windows; }
  void set_dialogs(DialogService* dialogs) { dialogs_ = dialogs; }
  void set_drag(DragService* drag) { drag_ = drag; }
  WindowService& windows() { return *windows_; }
  DialogService& dialogs() { return *dialogs_; }
  DragService& drag() { return *drag_; }

  // The hosts tell when a page that hears events opens and when one goes
  // away (closed, replaced by another document, its event stream dropped).
  void page_opened() { ++open_pages_; }
  void page_went_away() {
    --open_pages_;
    ++pages_gone_;
  }

  // Runs the main loop on the calling thread until exit().
  void run_loop();
  int exit_code() const { return exit_code_; }
  bool restart_requested() const { return restart_; }

 private:
  AppContext context_;
  InvokeHandler handler_;
  StateStore states_;
  std::unique_ptr<Runtime> runtime_;
  EventBus bus_;
  WindowService* windows_ = nullptr;
  DialogService* dialogs_ = nullptr;
  DragService* drag_ = nullptr;
  std::map<std::string, SchemeHandler> schemes_;
  GMainLoop* loop_ = nullptr;
  std::atomic<int> exit_code_{0};
  std::atomic<bool> restart_{false};
  std::atomic<bool> quit_early_{false};
  std::atomic<int> open_pages_{0};
  std::atomic<uint64_t> pages_gone_{0};
};

}  // namespace bm
