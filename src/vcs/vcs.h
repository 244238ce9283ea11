#pragma once
#include "base/module_setup.h"

namespace bm {

// Enters the version-control commands (git and svn working copies).
void register_vcs(ModuleSetup& table);

}  // namespace bm
