#pragma once
// How the modules become one application, without the desktop shell: the
// setup step, the handler of every command and the list of modules. The
// start on the shell is src/startup/.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_handle.h"
#include "base/invocation.h"
#include "base/module_setup.h"

namespace bm {

// The setup step: runs once on the main thread when the loop is ready, after
// the window `main` exists and before the first command.
void setup_app(AppHandle& app);

// Handler of every command a page invokes; answers through inv.respond.
void invoke_handler(AppHandle& app, Invocation inv);

// A module: the folder under src/ that holds it and its set-up function.
struct Module {
  std::string_view folder;
  void (*setup)(ModuleSetup&);
};
// Every module of the application. Defined beside the executable
// (src/modules.cpp) so that each module library stays independent.
std::span<const Module> app_modules();

// Creates the states every module entered, in module order.
void create_module_states(StateStore& states);
// The exit work every module entered, run once when the loop ends.
void run_exit_work();

}  // namespace bm
