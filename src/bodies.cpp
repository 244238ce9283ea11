// Every module that has command bodies enters them here.
#include "app/app_commands.h"
#include "app/lib.h"
#include "desktop/launch.h"
#include "fsops/fsops.h"
#include "fsops/recent.h"
#include "fsops/shortcut.h"
#include "vcs/vcs_commands.h"

namespace bm {

void register_all_bodies(BodyTable& table) {
  register_fsops_commands(table);
  register_app_commands(table);
  register_launch_commands(table);
  register_shortcut_commands(table);
  register_recent_commands(table);
  register_vcs_commands(table);
}

}  // namespace bm
