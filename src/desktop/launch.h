#pragma once
#include <string>

#include "base/module_setup.h"

namespace bm {

// The user's home folder: HOME when it is set and valid UTF-8, else "/".
std::string home_dir();

// Enters the launcher commands built so far.
void register_launch_commands(ModuleSetup& setup);

}  // namespace bm
