// Every module of the application, each entered by its one set-up function.
// A new module adds one line here; its bodies, states and exit work stay in
// its own folder.
#include "ai/ai.h"
#include "app/app.h"
#include "app/setup.h"
#include "board/board.h"
#include "clipboard/clipboard.h"
#include "convert/convert.h"
#include "desktop/desktop.h"
#include "everything/everything.h"
#include "fsops/fsops.h"
#include "models/models.h"
#include "net/net.h"
#include "plugins/plugins.h"
#include "search/search.h"
#include "term/term.h"
#include "themegal/themegal.h"
#include "thumbs/thumbs.h"
#include "vcs/vcs.h"
#include "watcher/watcher.h"
#include "weather/weather.h"
#include "zipfs/zipfs.h"

namespace bm {
namespace {

// In the order the setup step creates their states.
constexpr Module kModules[] = {
    {"plugins", register_plugins},
    {"watcher", register_watcher},
    {"app", register_app},
    {"search", register_search},
    {"term", register_term},
    {"board", register_board},
    {"clipboard", register_clipboard},
    {"desktop", register_desktop},
    {"everything", register_everything},
    {"fsops", register_fsops},
    {"net", register_net},
    {"vcs", register_vcs},
    {"zipfs", register_zipfs},
    {"ai", register_ai},
    {"weather", register_weather},
    {"themegal", register_themegal},
    {"thumbs", register_thumbs},
    {"models", register_models},
    {"convert", register_convert},
};

}  // namespace

std::span<const Module> app_modules() { return kModules; }

}  // namespace bm
