/*
 * Hooks the plug-in host into the application: it declares the records, creates the shared
 * registry from plugins.json and adds the commands. The three commands here work on that one
 * PluginRegistry and take its mutex around each access to the list. The two that change it save
 * before releasing the lock, so the file follows the order of the changes.
 */
#include "plugins/plugins.h"

#include "plugins/plugin_commands.h"
#include "plugins/plugin_registry.h"
#include "plugins/wfx_commands.h"

namespace bm {
namespace {

Reply plugins_get(CommandContext& ctx, const Args&) {
  auto registry = ctx.state<PluginRegistry>();
  std::vector<PluginDef> copy;
  {
    std::lock_guard lock(registry->mutex);
    // Copying lets the lock go before the JSON is built.
    copy = registry->plugins;
  }
  return Reply::ok(plugin_defs_to_json(copy));
}

Reply plugins_remove(CommandContext& ctx, const Args& a) {
  auto registry = ctx.state<PluginRegistry>();
  std::string id = a.str("id");
  std::lock_guard lock(registry->mutex);
  // An unknown id removes nothing and still answers ok, so removing the same plug-in twice is no
  // error.
  std::erase_if(registry->plugins, [&](const PluginDef& def) { return def.id == id; });
  registry_save(registry->plugins);
  return Reply::ok(nullptr);
}

Reply plugins_update(CommandContext& ctx, const Args& a) {
  auto registry = ctx.state<PluginRegistry>();
  PluginDef updated = plugin_def_from_checked_json(a.json("plugin"));
  // Same clean-up as at registration, so edited extensions are stored in the same form.
  updated.extensions = normalize_extensions(updated.extensions);
  std::lock_guard lock(registry->mutex);
  // Matched by id alone, and the whole entry is then replaced: the request has to carry every
  // field, not just the changed ones.
  auto it = std::find_if(registry->plugins.begin(), registry->plugins.end(),
                         [&](const PluginDef& def) { return def.id == updated.id; });
  if (it == registry->plugins.end()) return Reply::fail("플러그인을 찾을 수 없습니다");
  *it = std::move(updated);
  registry_save(registry->plugins);
  return Reply::ok(nullptr);
}

}  // namespace

void register_plugins(ModuleSetup& setup) {
  setup.records(plugin_records());
  setup.state<PluginRegistry>([] {
    auto registry = std::make_shared<PluginRegistry>();
    // No lock is needed, as nobody else has the new object yet.
    registry->plugins = load_plugin_registry(plugins_json_path());
    return registry;
  });
  setup.add("plugins_get", plugins_get);
  setup.add("plugins_remove", plugins_remove);
  setup.add("plugins_update", plugins_update);
  plugins::register_wfx_commands(setup);
  plugins::register_plugin_commands(setup);
}

}  // namespace bm
