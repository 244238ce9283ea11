#pragma once
#include "base/module_setup.h"

namespace bm {

// The local file operations: listing, information, copy, move, delete,
// rename, create, links and attributes.
void register_fsops(ModuleSetup& setup);

}  // namespace bm
