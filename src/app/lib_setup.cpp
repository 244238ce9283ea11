// The setup step: clears the private temporary folder, publishes the
// application handle, loads the plug-in registry and creates the states.
#include <atomic>
#include <memory>

#include "app/global_app.h"
#include "app/jobs.h"
#include "app/lib.h"
#include "app/private_files.h"
#include "board/pur_state.h"
#include "desktop/clipboard_state.h"
#include "desktop/search_registry.h"
#include "desktop/term_state.h"
#include "desktop/watch_registry.h"
#include "plugins/plugin_registry.h"

namespace bm {
namespace {

// Atomic because callbacks may read it from other threads. The handle is not owned, so it must
// live as long as they can run.
std::atomic<AppHandle*> g_app{nullptr};

std::shared_ptr<PluginRegistry> loaded_plugin_registry() {
  auto registry = std::make_shared<PluginRegistry>();
  registry->plugins = load_plugin_registry(plugins_json_path());
  return registry;
}

}  // namespace

bool set_global_app_handle(AppHandle& app) {
  // compare_exchange_strong stores only over nullptr and writes the found value into this variable
  // on failure, so a second call returns false and leaves the first handle kept.
  AppHandle* none = nullptr;
  return g_app.compare_exchange_strong(none, &app);
}

AppHandle* global_app_handle() { return g_app.load(); }

void setup_app(AppHandle& app) {
  // Comes first so that files written by later commands land in a fresh folder, not in the one
  // being moved away.
  clean_private_temp_dir();
  set_global_app_handle(app);
  StateStore& states = app.states();
  states.manage(loaded_plugin_registry());
  states.manage(std::make_shared<WatchRegistry>());
  states.manage(std::make_shared<JobRegistry>());
  states.manage(std::make_shared<SearchRegistry>());
  states.manage(std::make_shared<TermState>());
  states.manage(std::make_shared<PurState>());
  states.manage(std::make_shared<ClipboardState>());
}

}  // namespace bm
