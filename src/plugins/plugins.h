#pragma once
#include "base/module_setup.h"

namespace bm {

// The plug-in host; for now the registry, read from plugins.json at start.
void register_plugins(ModuleSetup& setup);

}  // namespace bm
