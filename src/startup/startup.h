#pragma once
// The program's start on the desktop shell: the application (src/app)
// assembled with the shell's services, the loop run, its events answered.
#include <string>
#include <vector>

#include "base/app_handle.h"

namespace bm {

// Assembles the application on the desktop shell, builds it and runs the
// event loop. Returns the process's exit status.
int run(int argc, char** argv);

// A later launch handed its argument vector and working folder to us.
void on_second_instance(AppHandle& app, std::vector<std::string> argv, std::string cwd);

enum class RunEvent { Ready, ExitRequested, Exit, Other };
void on_run_event(AppHandle& app, RunEvent event);

}  // namespace bm
