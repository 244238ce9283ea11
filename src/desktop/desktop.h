#pragma once
#include "base/module_setup.h"

namespace bm {

// Watching, search, the terminal, the clipboard and the launchers.
void register_desktop(ModuleSetup& setup);

}  // namespace bm
