#pragma once
#include "base/module_setup.h"

namespace bm {

// Paint and board documents; for now the pictures of open boards.
void register_board(ModuleSetup& setup);

}  // namespace bm
