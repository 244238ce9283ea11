#include "net/net.h"

#include "net/net_commands.h"
#include "net/rclone.h"

namespace bm {

void register_net(ModuleSetup& setup) {
  net::register_net_commands(setup);
  setup.on_exit(stop_rclone_daemon);
}

}  // namespace bm
