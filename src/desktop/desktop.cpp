#include "desktop/desktop.h"

#include "desktop/launch.h"
#include "desktop/secret_service.h"

namespace bm {

void register_desktop(ModuleSetup& setup) {
  register_launch_commands(setup);
  // Secrets of every module are kept in the system's secret store.
  set_default_keychain([] { return secret_service_keychain(); });
}

}  // namespace bm
