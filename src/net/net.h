#pragma once
#include "base/module_setup.h"

namespace bm {

// Remote connections: SFTP and FTP commands, and the rclone daemon, stopped
// at exit.
void register_net(ModuleSetup& setup);

}  // namespace bm
