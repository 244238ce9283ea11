#include "net/net.h"

#include "net/rclone.h"

namespace bm {

void register_net(ModuleSetup& setup) { register_rclone(setup); }

}  // namespace bm
