#include "desktop/desktop.h"

#include "desktop/launch.h"

namespace bm {

void register_desktop(ModuleSetup& setup) { register_launch_commands(setup); }

}  // namespace bm
