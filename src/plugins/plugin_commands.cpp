// The commands of packer, content and lister plug-ins, registration and
// plug-in packages. The dispatcher runs the asynchronous ones on the
// blocking pool.
#include <optional>

#include "base/job_runner.h"
#include "base/jobs.h"
#include "base/reply_of.h"
#include "plugins/plugin_commands.h"
#include "plugins/plugin_packages.h"
#include "plugins/plugin_register.h"
#include "plugins/wcx.h"
#include "plugins/wdx.h"

namespace bm::plugins {
namespace {

// Keeps the order of the request's list, and an empty list gives no targets.
std::vector<zipfs::Target> targets_of(const bm::Json& list) {
  std::vector<zipfs::Target> targets;
  for (const auto& item : list) targets.push_back({item.at("path").get<std::string>(), item.at("isDir").get<bool>()});
  return targets;
}

// Goes through a throwaway PluginDef so that fields have the same JSON shape here as inside a full
// plug-in definition, with one serializer to maintain.
bm::Json fields_json(const std::vector<WdxField>& fields) {
  PluginDef holder;
  holder.fields = fields;
  return plugin_def_to_json(holder)["fields"];
}

// Extracts in one of two ways. Without a jobId the work runs directly with no_job_hooks; with one
// it runs under run_job, which supplies the hooks. Either way a success replies with the number
// wcx_extract returned.
Reply wcx_extract_body(CommandContext& ctx, const Args& a) {
  WcxExtractRequest request{a.path("pluginPath"), a.path("archivePath"), targets_of(a.json("targets")),
                            a.str("stripPrefix"), a.path("destDir"), false};
  // Holds `request` by reference, so `counted`, set further down for the job case, is seen when
  // the extraction runs.
  auto count = [&](const JobHooks& hooks) {
    return reply_of(wcx_extract(request, hooks), [](uint64_t n) { return bm::Json(n); });
  };
  auto job_id = a.opt_str("jobId");
  if (!job_id) return count(no_job_hooks());
  request.counted = true;
  return run_job(ctx, *job_id, "extract", count);
}

// Both keys are present in a successful reply, with null for what the package did not reveal.
Reply zip_info_json(const Result<PluginZipInfo>& info) {
  return reply_of(info, [](const PluginZipInfo& i) {
    bm::Json j = bm::Json::object();
    j["kind"] = i.kind ? bm::Json(*i.kind) : bm::Json(nullptr);
    j["name"] = i.name ? bm::Json(*i.name) : bm::Json(nullptr);
    return j;
  });
}

}  // namespace

void register_plugin_commands(ModuleSetup& setup) {
  setup.add("plugins_add", [](CommandContext& ctx, const Args& a) {
    // The registry comes from the context's state, the same one install_plugin_from_file uses, so
    // both ways of adding a plug-in end in one place.
    return reply_of(plugin_register(*ctx.state<PluginRegistry>(), a.path("path"), a.str("kind"), a.strings("extensions")),
                    plugin_def_to_json);
  });
  setup.add("wcx_list", [](CommandContext&, const Args& a) {
    auto entries = wcx_list(a.path("pluginPath"), a.path("archivePath"));
    if (!entries) return Reply::fail(entries.error());
    // listing_json yields finished JSON text, so it is passed on as text instead of being built
    // into a Json value first.
    return Reply::ok_json_text(zipfs::listing_json(entries.value()));
  });
  setup.add("wcx_extract", wcx_extract_body);
  setup.add("wdx_fields", [](CommandContext&, const Args& a) {
    // wdx_list_fields returns a plain vector and no error, so this command has no failing reply of
    // its own, unlike wdx_values.
    return Reply::ok(fields_json(wdx_list_fields(a.path("pluginPath"))));
  });
  setup.add("wdx_values", [](CommandContext&, const Args& a) {
    return reply_of(wdx_values(a.path("pluginPath"), a.i32("fieldIndex"), a.i32("unitIndex"), a.paths("files")),
                    [](const std::vector<std::string>& texts) { return bm::Json(texts); });
  });
  setup.add("inspect_plugin_zip", [](CommandContext&, const Args& a) {
    return zip_info_json(inspect_plugin_zip(a.path("path")));
  });
  setup.add("install_plugin_from_file", [](CommandContext& ctx, const Args& a) {
    return reply_of(install_plugin_from_file(*ctx.state<PluginRegistry>(), a.path("path"), a.str("kind"),
                                             a.strings("extensions"), a.str("name")),
                    plugin_def_to_json);
  });
  setup.add("install_plugin_from_url", [](CommandContext&, const Args& a) {
    return reply_of(install_plugin_from_url(a.str("kind"), a.str("name")));
  });
  // Lister plug-ins are Windows windows: the commands answer as this
  // platform does.
  setup.add("wlx_view", [](CommandContext&, const Args&) { return Reply::fail(kListerUnsupported); });
  setup.add("wlx_search", [](CommandContext&, const Args&) { return Reply::fail(kListerUnsupported); });
  // Closing and asking for session info succeed with null, since no lister view can have been
  // opened here.
  setup.add("wlx_close", [](CommandContext&, const Args&) { return Reply::ok(nullptr); });
  setup.add("wlx_session_info", [](CommandContext&, const Args&) { return Reply::ok(nullptr); });
}

}  // namespace bm::plugins
