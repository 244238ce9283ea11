#pragma once
#include "base/module_setup.h"

namespace bm {

// Paint and board documents: PureRef boards with their pictures served to
// the page, and the canvas document of each folder.
void register_board(ModuleSetup& setup);

}  // namespace bm
