#include "shell/shell_core.h"

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/builtin_ops.h"

namespace bm {

bool shell_trace_enabled() {
  static const bool on = [] {
    const char* v = std::getenv("BM_SHELL_TRACE");
    return v != nullptr && std::string(v) == "1";
  }();
  return on;
}

void shell_trace(const std::string& line) {
  if (!shell_trace_enabled()) return;
  std::fprintf(stderr, "bm-shell: %s\n", line.c_str());
  std::fflush(stderr);
}

void trace_start_step(const std::string& step) {
  if (!shell_trace_enabled()) return;
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  double ms = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count() / 1000.0;
  char at[32];
  std::snprintf(at, sizeof at, "%.1f", ms);
  shell_trace("start step " + step + " at " + at);
}

ShellCore::ShellCore(AppContext context, InvokeHandler handler, unsigned workers)
    : context_(std::move(context)),
      handler_(std::move(handler)),
      runtime_(std::make_unique<Runtime>(workers)),
      loop_(g_main_loop_new(nullptr, FALSE)) {}

ShellCore::~ShellCore() {
  runtime_.reset();  // finishes queued work while the rest still exists
  g_main_loop_unref(loop_);
}

void ShellCore::emit(const std::string& event, const bm::Json& payload) { bus_.emit(event, payload); }

void ShellCore::emit_to(const std::string& window, const std::string& event,
                        const bm::Json& payload) {
  bus_.emit(event, payload, window);
}

void ShellCore::emit_text_to(const std::string& window, const std::string& event, const std::string& payload_json) {
  bus_.emit_text(event, payload_json, window);
}

namespace {

// A page step's payload in the trace line, when it has one (bounded: a step
// tells a few numbers, never a document).
std::string page_event_detail(const bm::Json& args) {
  auto payload = args.find("payload");
  if (payload == args.end() || payload->is_null()) return {};
  std::string text = payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return ": " + (text.size() > 400 ? text.substr(0, 400) + "…" : text);
}

gboolean run_task(gpointer data) {
  auto* f = static_cast<std::function<void()>*>(data);
  try {
    (*f)();
  } catch (...) {
    // Work posted to the main thread never takes the loop down.
  }
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// An idle source attached to the default context; the caller holds a reference.
GSource* attach_idle(gint priority, GSourceFunc fn, gpointer data, GDestroyNotify notify) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, priority);
  g_source_set_callback(source, fn, data, notify);
  g_source_attach(source, nullptr);
  return source;
}

}  // namespace

void ShellCore::run_on_main(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  // Only the thread running the loop does the work at once. Any other thread
  // queues it for the loop, also while the loop is not running (before it
  // starts, after it ended): g_main_context_invoke would then run it on the
  // calling thread, beside the main thread's own work on windows and views.
  if (g_main_context_is_owner(g_main_context_default())) {
    run_task(task);
    delete_task(task);
    return;
  }
  g_source_unref(attach_idle(G_PRIORITY_DEFAULT, run_task, task, delete_task));
}

void ShellCore::exit(int code) {
  // The first request decides the status; windows closing on the way out
  // do not change it.
  if (quit_early_.exchange(true)) return;
  exit_code_ = code;
  g_main_loop_quit(loop_);
}

void ShellCore::restart() {
  restart_ = true;
  exit(0);
}

void ShellCore::run_loop() {
  if (quit_early_) return;
  // A quit asked between the test above and the loop's start would be lost
  // (running the loop clears it): the loop's first task looks again.
  GSource* check = attach_idle(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        auto* core = static_cast<ShellCore*>(self);
        if (core->quit_early_) g_main_loop_quit(core->loop_);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_main_loop_run(loop_);
  g_source_destroy(check);
  g_source_unref(check);
}

void ShellCore::invoke(Invocation inv) {
  shell_trace("command " + inv.name + " from " + inv.window);
  if (shell_trace_enabled() && inv.name == "plugin:event|emit" && inv.args.is_object()) {
    // Pages under a tracing back end report their steps as events named "page-…".
    auto named = inv.args.find("event");
    const std::string event = named != inv.args.end() && named->is_string() ? named->get<std::string>() : "";
    if (event == "page-timing")
      shell_trace("page timing from " + inv.window + ": " + inv.args.value("payload", bm::Json()).dump());
    else if (event.rfind("page-", 0) == 0)
      shell_trace("page event " + event + " from " + inv.window + page_event_detail(inv.args));
  }
  run_on_main([this, inv = std::move(inv)]() mutable {
    if (is_builtin_op(inv.name)) {
      run_builtin_op(*this, std::move(inv));
      return;
    }
    handler_(*this, std::move(inv));
  });
}

void ShellCore::add_scheme(std::string scheme, SchemeHandler handler) {
  schemes_[std::move(scheme)] = std::move(handler);
}

void ShellCore::serve_scheme(const std::string& scheme, const SchemeRequest& request,
                             SchemeDone done) {
  auto it = schemes_.find(scheme);
  if (it == schemes_.end()) {
    done({404, "text/plain", "not found"});
    return;
  }
  // A handler that fails or forgets to answer still ends the request.
  struct Once {
    SchemeDone done;
    std::atomic<bool> answered{false};
    void send(SchemeResponse r) {
      if (!answered.exchange(true)) done(std::move(r));
    }
    ~Once() {
      if (!answered.load()) done({500, "text/plain", "no answer"});
    }
  };
  auto once = std::make_shared<Once>();
  once->done = std::move(done);
  SchemeHandler handler = it->second;
  runtime_->spawn([this, handler, request, once] {
    handler(*this, request, [once](SchemeResponse r) { once->send(std::move(r)); });
  });
}

}  // namespace bm
