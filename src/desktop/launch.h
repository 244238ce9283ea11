#pragma once
#include <string>
#include <vector>

#include "base/module_setup.h"
#include "base/paths.h"
#include "base/result.h"

namespace bm {

// Enters the launchers, the well-known folders and this platform's answers
// for system icons and the system context menu.
void register_launch_commands(ModuleSetup& setup);

// Opens `path` with the default application of its type (GIO), never
// through a shell. Answers the system's error text.
Status open_with_default_application(const std::string& path);

// Shows `path` selected in the file manager: through the freedesktop
// FileManager1 interface on the session bus, else by opening its folder.
Status reveal_in_file_manager(const std::string& path);

// The arguments of run_exec: `params` cut at every run of white space;
// quotes and backslashes are ordinary characters.
std::vector<std::string> split_params(const std::string& params);

}  // namespace bm
