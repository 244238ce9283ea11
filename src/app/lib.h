#pragma once
// The application's entry points as the desktop shell sees them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_handle.h"
#include "base/invocation.h"
#include "base/module_setup.h"

namespace bm {

// Assembles the application on the desktop shell, builds it and runs the
// event loop. Returns the process's exit status.
int run(int argc, char** argv);

// The setup step: runs once on the main thread when the loop is ready, after
// the window `main` exists and before the first command.
void setup_app(AppHandle& app);

// Handler of every command a page invokes; answers through inv.respond.
void invoke_handler(AppHandle& app, Invocation inv);

// A later launch handed its argument vector and working folder to us.
void on_second_instance(AppHandle& app, std::vector<std::string> argv, std::string cwd);

enum class RunEvent { Ready, ExitRequested, Exit, Other };
void on_run_event(AppHandle& app, RunEvent event);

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
