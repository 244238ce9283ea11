#pragma once
#include "base/module_setup.h"

namespace bm {

// everything_search and everything_list: queries to a whole-disk file-name
// index, refused on this platform.
void register_everything(ModuleSetup& setup);

}  // namespace bm
