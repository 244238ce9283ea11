#pragma once
// The application's entry points as the desktop shell sees them.
#include <string>
#include <vector>

#include "app/command.h"
#include "shell/app_handle.h"
#include "shell/invocation.h"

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

// Enters the bodies of every module into `table`. Defined beside the
// executable (src/bodies.cpp) so that each module library stays independent.
void register_all_bodies(BodyTable& table);

}  // namespace bm
