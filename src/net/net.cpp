#include "net/net.h"

#include "net/net_commands.h"
#include "net/rclone.h"

namespace bm {

void register_net(ModuleSetup& setup) {
  net::register_net_commands(setup);
  register_rclone(setup);
}

}  // namespace bm
