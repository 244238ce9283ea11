#include "net/net.h"

#include "net/rclone.h"

namespace bm {

void register_net(ModuleSetup& setup) { setup.on_exit(stop_rclone_daemon); }

}  // namespace bm
