#pragma once
#include "base/module_setup.h"

namespace bm {

// The launchers, the well-known folders, system icons and the keychain.
void register_desktop(ModuleSetup& setup);

}  // namespace bm
