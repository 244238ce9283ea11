#pragma once
#include "base/module_setup.h"

namespace bm {

// File search: search_start, search_cancel and the search registry.
void register_search(ModuleSetup& setup);

}  // namespace bm
