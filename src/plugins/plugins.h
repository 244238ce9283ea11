#pragma once
#include "base/module_setup.h"

namespace bm {

// The plug-in host: the registry (read from plugins.json at start), the
// library loader, registration and packages, and the commands of file-system
// (WFX), packer (WCX), content (WDX) and lister (WLX) plug-ins.
void register_plugins(ModuleSetup& setup);

}  // namespace bm
