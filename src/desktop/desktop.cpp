#include "desktop/desktop.h"

#include "desktop/clipboard_state.h"
#include "desktop/launch.h"
#include "desktop/search_registry.h"
#include "desktop/term_state.h"
#include "desktop/watch_registry.h"

namespace bm {

void register_desktop(ModuleSetup& setup) {
  setup.state<WatchRegistry>();
  setup.state<SearchRegistry>();
  setup.state<TermState>();
  setup.state<ClipboardState>();
  register_launch_commands(setup);
}

}  // namespace bm
