#pragma once
// Assembling the desktop application: the single-instance rule, URI
// schemes, the setup step and the command handler, then building it (in the window host,
// or in the loopback host when started with --loopback-host) and running
// its loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_handle.h"
#include "base/invocation.h"
#include "base/result.h"
#include "shell/shell_core.h"
#include "shell/switches.h"
#include "webui/context.h"

namespace bm {

enum class LoopEvent { Ready, ExitRequested, Exit };

using SecondInstanceCallback =
    std::function<void(AppHandle&, std::vector<std::string> argv, std::string cwd)>;

class Application {
 public:
  ~Application();
  // Runs the loop; the answer is the process's exit status. On a restart
  // request the executable is started again in place of this process.
  int run(std::function<void(AppHandle&, LoopEvent)> on_event);
  AppHandle& handle();

  struct Parts;
  explicit Application(std::unique_ptr<Parts> parts);

 private:
  std::unique_ptr<Parts> parts_;
};

class Builder {
 public:
  // Keeps this launch the only running instance of the user: a later launch
  // hands its arguments to `on_second_instance` here and ends.
  Builder& single_instance(SecondInstanceCallback on_second_instance);
  Builder& register_asynchronous_uri_scheme_protocol(std::string scheme, SchemeHandler handler);
  Builder& setup(std::function<void(AppHandle&)> step);
  Builder& invoke_handler(InvokeHandler handler);
  // The application, or nullptr for a later launch whose arguments the
  // running instance has taken.
  Result<std::unique_ptr<Application>> build(AppContext context, std::vector<std::string> argv);

 private:
  SecondInstanceCallback on_second_instance_;  // set: one instance only
  std::vector<std::pair<std::string, SchemeHandler>> schemes_;
  std::function<void(AppHandle&)> setup_;
  InvokeHandler handler_;
};

}  // namespace bm
