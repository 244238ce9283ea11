// Every module of the application, each entered by its one set-up function.
// A new module adds one line here; its bodies, states and exit work stay in
// its own folder.
#include "app/app.h"
#include "app/lib.h"
#include "board/board.h"
#include "desktop/desktop.h"
#include "fsops/fsops.h"
#include "net/net.h"
#include "plugins/plugins.h"
#include "vcs/vcs.h"

namespace bm {
namespace {

// In the order the setup step creates their states.
constexpr Module kModules[] = {
    {"plugins", register_plugins},
    {"app", register_app},
    {"desktop", register_desktop},
    {"board", register_board},
    {"fsops", register_fsops},
    {"net", register_net},
    {"vcs", register_vcs},
};

}  // namespace

std::span<const Module> app_modules() { return kModules; }

}  // namespace bm
