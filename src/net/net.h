#pragma once
#include "base/module_setup.h"

namespace bm {

// Remote connections; for now the rclone daemon, stopped at exit.
void register_net(ModuleSetup& setup);

}  // namespace bm
