#include "plugins/plugins.h"

#include "plugins/plugin_registry.h"

namespace bm {

void register_plugins(ModuleSetup& setup) {
  setup.state<PluginRegistry>([] {
    auto registry = std::make_shared<PluginRegistry>();
    registry->plugins = load_plugin_registry(plugins_json_path());
    return registry;
  });
}

}  // namespace bm
