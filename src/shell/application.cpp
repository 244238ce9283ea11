#include "shell/application.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "base/path_codec.h"
#include "base/paths.h"
#include "shell/gtk_host.h"
#include "shell/loopback_host.h"
#include "shell/single_instance.h"
#include "shell/update_install.h"

namespace bm {

// Members are destroyed in reverse order of declaration. The core stands above the instance and
// the hosts because they keep references or raw pointers to it; moving it below them would leave
// those dangling during destruction.
struct Application::Parts {
  std::vector<std::string> argv;
  std::unique_ptr<ShellCore> core;
  std::unique_ptr<SingleInstance> instance;
  SecondInstanceCallback on_second_instance;
  std::function<void(AppHandle&)> setup;
  // One of the two hosts.
  std::unique_ptr<GtkHost> gtk;
  std::unique_ptr<LoopbackHost> loopback;
  std::unique_ptr<HeadlessWindows> headless_windows;
  std::unique_ptr<HeadlessDialogs> headless_dialogs;
  std::unique_ptr<HeadlessDrag> headless_drag;
};

Application::Application(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Also covers an application that was built but never run; after run() the hosts are already down
// and this repeats the stop.
Application::~Application() {
  if (parts_->loopback) parts_->loopback->stop();
  parts_->gtk.reset();
  parts_->instance.reset();
}

AppHandle& Application::handle() { return *parts_->core; }

namespace {

// A JSON array keeps argument borders visible in the trace: one argument `a b` and two arguments
// `a` and `b` print differently.
std::string joined(const std::vector<std::string>& argv) {
  bm::Json encoded = bm::Json::array();
  for (const auto& a : argv) encoded.push_back(encode_path(a));
  return encoded.dump();
}

constexpr std::chrono::milliseconds kExitGrace{700};

// GLib calls this from the main loop, not in signal context, so ordinary code may run here.
// Continuing keeps the source installed, which the g_source_remove calls in run() rely on.
gboolean on_terminate(gpointer data) {
  static_cast<ShellCore*>(data)->exit(0);
  return G_SOURCE_CONTINUE;
}

// The program's file as it was at start: after an update /proc/self/exe
// names the replaced, deleted file, and the new one must start.
void restart_process(const std::vector<std::string>& argv) {
  // execv wants a null-terminated array of pointers; these borrow from `argv`, which must stay
  // unchanged until the call.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto& exe = executable_path();
  ::execv(exe.empty() ? "/proc/self/exe" : exe.c_str(), args.data());
  // Reached only when execv failed, since success replaces the process; run() then carries on to
  // its normal end.
  std::fprintf(stderr, "brindlemoss: restart failed\n");
}

}  // namespace

int Application::run(std::function<void(AppHandle&, LoopEvent)> on_event) {
  Parts& p = *parts_;
  ShellCore& core = *p.core;
  if (p.instance) {
    p.instance->listen([&p, &core](std::vector<std::string> argv, std::string cwd) {
      shell_trace("later launch " + joined(argv) + " in " + encode_path(cwd));
      if (auto callback = p.on_second_instance) {
        // The callback runs on the runtime, so a slow one does not hold up the listener. It is
        // copied, and the lambda is mutable so that the arguments can be moved on.
        core.runtime().spawn([callback, &core, argv = std::move(argv), cwd = std::move(cwd)]() mutable {
          callback(core, std::move(argv), std::move(cwd));
        });
      }
    });
  }
  guint term = g_unix_signal_add(SIGTERM, on_terminate, &core);
  guint intr = g_unix_signal_add(SIGINT, on_terminate, &core);
  // Windows come first, then setup, then Ready. The lambda refers to locals of run(), which stay
  // alive while the loop below runs.
  core.run_on_main([&] {
    if (p.gtk) {
      for (const auto& w : core.context().windows) {
        std::string error = p.gtk->open_window(w);
        if (!error.empty()) std::fprintf(stderr, "brindlemoss: %s\n", error.c_str());
      }
      trace_start_step("windows");
    }
    if (p.setup) p.setup(core);
    trace_start_step("setup");
    on_event(core, LoopEvent::Ready);
    if (p.loopback) {
      // Printed last, so whoever reads the URL knows setup is through; the flush is needed because
      // stdout to a pipe is buffered.
      std::printf("BM_LOOPBACK_URL %s\n", p.loopback->url().c_str());
      std::fflush(stdout);
    }
  });
  core.run_loop();
  on_event(core, LoopEvent::ExitRequested);
  // Both sources hold a bare pointer to the core, so they go before the teardown.
  g_source_remove(term);
  g_source_remove(intr);
  if (p.loopback) p.loopback->stop();
  p.gtk.reset();
  // Queued work is dropped; running work had its jobs cancelled above and
  // gets a short grace to leave no partial file behind.
  bool settled = core.runtime().shutdown(kExitGrace);
  on_event(core, LoopEvent::Exit);
  int code = core.exit_code();
  if (core.restart_requested()) {
    // The claim is given up before the exec, so that the restarted program can make its own in
    // build().
    if (p.instance) p.instance->release();
    restart_process(p.argv);
  }
  if (!settled) {
    // Work that cannot be cancelled (a hash, a size) must not hold the
    // process: end it without waiting for those threads.
    if (p.instance) p.instance->release();
    // _Exit runs no destructors or exit handlers and need not flush stdio, so buffered output is
    // written out here.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

Builder& Builder::single_instance(SecondInstanceCallback on_second_instance) {
  on_second_instance_ = std::move(on_second_instance);
  return *this;
}

Builder& Builder::register_asynchronous_uri_scheme_protocol(std::string scheme, SchemeHandler handler) {
  schemes_.emplace_back(std::move(scheme), std::move(handler));
  return *this;
}

Builder& Builder::setup(std::function<void(AppHandle&)> step) {
  setup_ = std::move(step);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

// The instance is claimed before GTK is started, so a later launch hands over its arguments
// without opening a display. That case is a success holding a null pointer, which callers must
// tell apart from an error.
Result<std::unique_ptr<Application>> Builder::build(AppContext context, std::vector<std::string> argv) {
  auto parts = std::make_unique<Application::Parts>();
  parts->argv = argv;
  executable_path();  // read while /proc/self/exe still names this program's file
  parts->setup = setup_;
  bool loopback = std::find(argv.begin(), argv.end(), kLoopbackSwitch) != argv.end();
  if (on_second_instance_) {
    std::error_code ec;
    // With an error code given, a failure such as a deleted working directory yields an empty path
    // instead of an exception.
    auto cwd = std::filesystem::current_path(ec);
    auto outcome = SingleInstance::acquire(instance_dir(), argv, cwd.string());
    if (outcome.role == SingleInstance::Role::HandedOver) return std::unique_ptr<Application>();
    if (outcome.role == SingleInstance::Role::Failed) return Error::msg(outcome.error);
    parts->instance = std::move(outcome.instance);
    parts->on_second_instance = on_second_instance_;
  }
  // Unlike gtk_init, this reports a missing display instead of ending the process. The loopback
  // host skips it and so needs no display.
  if (!loopback && !gtk_init_check(nullptr, nullptr)) {
    return Error::msg("cannot open the display (DISPLAY or WAYLAND_DISPLAY)");
  }
  parts->core = std::make_unique<ShellCore>(std::move(context), handler_);
  for (auto& [scheme, handler] : schemes_) parts->core->add_scheme(scheme, handler);
  if (loopback) {
    parts->headless_windows = std::make_unique<HeadlessWindows>();
    parts->headless_windows->set_notify(
        [core = parts->core.get()](const std::string& label, const std::string& event,
                                   const bm::Json& payload) { core->emit_to(label, event, payload); });
    parts->headless_dialogs = std::make_unique<HeadlessDialogs>();
    // The core gets plain pointers here and below; Parts keeps the ownership.
    parts->core->set_windows(parts->headless_windows.get());
    parts->core->set_dialogs(parts->headless_dialogs.get());
    parts->headless_drag = std::make_unique<HeadlessDrag>();
    parts->core->set_drag(parts->headless_drag.get());
    parts->loopback = std::make_unique<LoopbackHost>(*parts->core);
    std::string error = parts->loopback->start();
    if (!error.empty()) return Error::msg(error);
  } else {
    parts->gtk = std::make_unique<GtkHost>(*parts->core);
    parts->core->set_windows(parts->gtk.get());
    parts->core->set_dialogs(parts->gtk.get());
    parts->core->set_drag(parts->gtk.get());
  }
  return std::make_unique<Application>(std::move(parts));
}

}  // namespace bm
