#pragma once
// Registration, packer (WCX), content (WDX) and lister (WLX) commands and
// plug-in packages.
#include "base/module_setup.h"

namespace bm::plugins {

void register_plugin_commands(ModuleSetup& setup);

}  // namespace bm::plugins
