#pragma once
#include "base/module_setup.h"

namespace bm {

// The plug-in host: the registry (read from plugins.json at start), the
// library loader and the file-system (WFX) plug-in commands.
void register_plugins(ModuleSetup& setup);

}  // namespace bm
