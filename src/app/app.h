#pragma once
#include "base/module_setup.h"

namespace bm {

// The application shell's own commands (cancel_job, cli_args and the small
// desktop commands answered inside the dispatcher) and its job registry.
void register_app(ModuleSetup& setup);

}  // namespace bm
