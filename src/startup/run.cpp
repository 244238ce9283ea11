// The program's start: the desktop application assembled in its fixed
// order, its context built on a thread with a large stack, then the loop.
#include <pthread.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/protocol.h"
#include "app/setup.h"
#include "base/jobs.h"
#include "shell/application.h"
#include "shell/shell_core.h"
#include "startup/board_scheme.h"
#include "startup/startup.h"
#include "webui/context.h"

namespace bm {
namespace {

constexpr size_t kContextStack = 8u << 20;

// What the context thread hands back through its shared slot.
struct ContextSlot {
  ContextOutcome outcome;
};

void* build_context(void* arg) {
  auto* slot = static_cast<std::shared_ptr<ContextSlot>*>(arg);
  pthread_setname_np(pthread_self(), "bm-make-context");
  try {
    (*slot)->outcome = create_app_context();
  } catch (const std::exception& e) {
    (*slot)->outcome = {std::nullopt, e.what()};
  } catch (...) {
    (*slot)->outcome = {std::nullopt, "unknown failure"};
  }
  delete slot;
  return nullptr;
}

// Empty when the thread could not be created.
std::optional<ContextOutcome> context_on_own_thread() {
  auto slot = std::make_shared<ContextSlot>();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  auto* share = new std::shared_ptr<ContextSlot>(slot);
  int rc = pthread_create(&thread, &attr, build_context, share);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete share;
    return std::nullopt;
  }
  pthread_join(thread, nullptr);
  return std::move(slot->outcome);
}

RunEvent to_run_event(LoopEvent e) {
  switch (e) {
    case LoopEvent::Ready: return RunEvent::Ready;
    case LoopEvent::ExitRequested: return RunEvent::ExitRequested;
    case LoopEvent::Exit: return RunEvent::Exit;
  }
  return RunEvent::Other;
}

int fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 101;
}

}  // namespace

void on_second_instance(AppHandle& app, std::vector<std::string> argv, std::string cwd) {
  auto* shell = dynamic_cast<ShellCore*>(&app);
  if (shell == nullptr) {  // a handle without windows: only the event
    emit_second_launch(app, argv, cwd);
    return;
  }
  emit_second_launch(app, argv, cwd, [shell] {
    WindowService& windows = shell->windows();
    if (!windows.info("main")) return false;
    windows.act("main", WindowAction::Show);  // also un-minimises
    windows.act("main", WindowAction::Focus);
    return true;
  });
}

void on_run_event(AppHandle& app, RunEvent event) {
  // An exit is never delayed: running jobs stop at their next check (the
  // shell then drops queued work and waits only briefly for running work).
  if (event == RunEvent::ExitRequested) {
    if (auto jobs = app.states().get<JobRegistry>()) jobs->cancel_all();
  }
  if (event == RunEvent::Exit) run_exit_work();
}

int run(int argc, char** argv) {
  trace_start_step("main");
  Builder builder;
  builder.single_instance(on_second_instance);
  builder.register_asynchronous_uri_scheme_protocol("purimg", serve_board_images);
  builder.setup(setup_app);
  builder.invoke_handler(invoke_handler);

  auto built = context_on_own_thread();
  if (!built) return fatal("unable to create thread with 8MiB stack");
  if (!built->context) {
    std::fprintf(stderr, "brindlemoss: the generated application context failed during creation (%s)\n",
                 built->error.c_str());
    return 101;
  }
  trace_start_step("context");
  auto app = builder.build(std::move(*built->context), std::vector<std::string>(argv, argv + argc));
  if (!app) return fatal("brindlemoss 실행 오류: " + app.message());
  if (!app.value()) return 0;  // handed over to the running instance
  trace_start_step("built");
  return app.value()->run([](AppHandle& handle, LoopEvent e) { on_run_event(handle, to_run_event(e)); });
}

}  // namespace bm
