/*
 * Registers the application commands that work on WFX plug-ins. Handlers that need a plug-in read
 * their arguments, hand a lambda to with_plugin, which fetches the instance on the wfx thread, and
 * turn the result into a reply. Uploads and downloads are also wrapped in run_job, which supplies
 * the hooks for the transfer. Answers to plug-in requests bypass the wfx thread, because that
 * thread may be the one waiting for them. Local paths are read with a.path or a.paths, remote ones
 * with a.str.
 */
#include "plugins/wfx_commands.h"

#include <filesystem>

#include "base/job_runner.h"
#include "base/reply_of.h"
#include "plugins/wfx_callbacks.h"
#include "plugins/wfx_calls.h"
#include "plugins/wfx_transfer.h"

namespace bm::plugins {
namespace {

// One job on the wfx thread with the plug-in of `plugin_path`; `work` gets
// the instance and answers a Result. The caller waits on the blocking pool.
template <class Work>
auto with_plugin(CommandContext& ctx, const std::string& plugin_path, Work work)
    -> decltype(work(std::declval<const WfxPlugin&>())) {
  // Set before the job starts, because a callback raised during it needs the application to emit
  // events.
  wfx_set_app(&ctx.app);
  // Returns the work's own result, so the job has finished by then; that is why handlers may let
  // their lambdas capture locals by reference.
  return run_on_wfx_thread([plugin_path, work = std::move(work)]() -> decltype(work(std::declval<const WfxPlugin&>())) {
    auto plugin = wfx_plugin_get(plugin_path);
    // A plug-in that cannot be obtained ends the job here, so the return type of work must be
    // constructible from an Error.
    if (!plugin) return plugin.error();
    return work(*plugin.value());
  });
}

std::vector<WfxItem> items_arg(const Args& a) {
  std::vector<WfxItem> items;
  // isDir comes from the caller, so the remote side is not asked here what kind of item it is.
  for (const auto& item : a.json("items")) items.push_back({item.at("path").get<std::string>(), item.at("isDir").get<bool>()});
  return items;
}

// The local file a fetched remote file is written to: its last name (after
// the last '\', then after the last '/') in `dest_dir`.
Result<std::string> fetch_target(const std::string& remote, const std::string& dest_dir) {
  // For "\srv\docs/b.txt" this leaves "docs/b.txt", and the next step leaves "b.txt".
  std::string name = remote.substr(remote.rfind('\\') == std::string::npos ? 0 : remote.rfind('\\') + 1);
  if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // The plug-in would write over the folder itself or its parent.
  if (name == "." || name == "..") return Error::msg(wfx_result_message(FS_FILE_NOTFOUND));
  // Avoids a doubled slash: "/tmp/" and "/tmp" both give "/tmp/b.txt".
  if (!dest_dir.empty() && dest_dir.back() == '/') return dest_dir + name;
  return dest_dir + "/" + name;
}

Result<std::string> fetch(const WfxPlugin& p, const std::string& remote, const std::string& dest_dir) {
  auto target = fetch_target(remote, dest_dir);
  if (!target) return target;
  std::error_code ec;
  // The error_code overload reports through ec instead of throwing, and an existing folder is not
  // an error.
  std::filesystem::create_directories(dest_dir, ec);
  wfx_status(p, remote, FS_STATUS_START, FS_STATUS_OP_GET_SINGLE);
  int32_t result = wfx_get_file(p, remote, target.value());
  // Sent before the result is examined, so a failed transfer also closes the operation it opened.
  wfx_status(p, remote, FS_STATUS_END, FS_STATUS_OP_GET_SINGLE);
  if (result != FS_FILE_OK) return wfx_result_error(result);
  return target;
}

// Turns the execute code into a word for the page. An unlisted code keeps its number, so 7 becomes
// "error7".
bm::Json exec_reply(const WfxExecResult& r) {
  bm::Json j = bm::Json::object();
  switch (r.code) {
    case FS_EXEC_OK:
      j["kind"] = "ok";
      break;
    case FS_EXEC_ERROR:
      j["kind"] = "error";
      break;
    case FS_EXEC_YOURSELF:
      j["kind"] = "yourself";
      break;
    case FS_EXEC_SYMLINK:
      j["kind"] = "symlink";
      break;
    default:
      j["kind"] = "error" + std::to_string(r.code);
  }
  // Always present in the reply, but null unless the plug-in redirected to another path.
  j["target"] = r.code == FS_EXEC_SYMLINK ? bm::Json(r.target) : bm::Json(nullptr);
  return j;
}

Reply transfer_reply(const Result<uint64_t>& count) {
  // The count is narrowed to 32 bits for the reply; a failed transfer replies with its error and
  // no count.
  return count ? Reply::ok(static_cast<uint32_t>(count.value())) : Reply::fail(count.error());
}

}  // namespace

void register_wfx_commands(ModuleSetup& setup) {
  setup.add("wfx_list", [](CommandContext& ctx, const Args& a) {
    std::string path = a.str("path");
    // The declared return type is needed: wfx_list_remote returns a bare vector, which could not
    // carry an error from obtaining the plug-in.
    auto entries = with_plugin(ctx, a.path("pluginPath"), [path](const WfxPlugin& p) -> Result<std::vector<RemoteEntry>> {
      return wfx_list_remote(p, path);
    });
    return reply_of(entries, vfs::remote_entries_json);
  });
  setup.add("wfx_fetch", [](CommandContext& ctx, const Args& a) {
    std::string remote = a.str("remote");
    std::string dest_dir = a.path("destDir");
    // The remote path is reduced to its last name, so the file lands directly in destDir; the
    // reply is the local path, encoded.
    auto local = with_plugin(ctx, a.path("pluginPath"), [&](const WfxPlugin& p) { return fetch(p, remote, dest_dir); });
    return reply_of(local, [](const std::string& path) { return encode_path(path); });
  });
  setup.add("wfx_execute", [](CommandContext& ctx, const Args& a) {
    std::string remote = a.str("remote");
    std::string verb = a.str("verb");
    // A plug-in's own failure code still travels as a successful result and shows up in "kind"; an
    // error reply means that the plug-in could not be obtained.
    auto result = with_plugin(ctx, a.path("pluginPath"), [&](const WfxPlugin& p) -> Result<WfxExecResult> {
      wfx_status(p, remote, FS_STATUS_START, FS_STATUS_OP_EXEC);
      WfxExecResult r = wfx_execute_file(p, remote, verb);
      wfx_status(p, remote, FS_STATUS_END, FS_STATUS_OP_EXEC);
      return r;
    });
    return reply_of(result, exec_reply);
  });
  setup.add("wfx_mkdir", [](CommandContext& ctx, const Args& a) {
    std::string path = a.str("path");
    return reply_of(with_plugin(ctx, a.path("pluginPath"), [&](const WfxPlugin& p) -> Status {
      wfx_status(p, path, FS_STATUS_START, FS_STATUS_OP_MKDIR);
      bool made = wfx_make_dir(p, path);
      wfx_status(p, path, FS_STATUS_END, FS_STATUS_OP_MKDIR);
      // The plug-in reports no more than yes or no, so the message is fixed.
      if (!made) return Error::msg("폴더를 만들 수 없습니다 (플러그인이 거부)");
      return {};
    }));
  });
  setup.add("wfx_renmov", [](CommandContext& ctx, const Args& a) {
    std::string from = a.str("oldPath");
    std::string to = a.str("newPath");
    bool move = a.boolean("mov");
    bool overwrite = a.boolean("overwrite");
    return reply_of(with_plugin(ctx, a.path("pluginPath"), [&](const WfxPlugin& p) -> Status {
      // Both status calls name the old path, even when the item has moved by the second one.
      wfx_status(p, from, FS_STATUS_START, FS_STATUS_OP_RENMOV_SINGLE);
      int32_t result = wfx_renmov_file(p, from, to, move, overwrite);
      wfx_status(p, from, FS_STATUS_END, FS_STATUS_OP_RENMOV_SINGLE);
      if (result != FS_FILE_OK) return wfx_result_error(result);
      return {};
    }));
  });
  setup.add("wfx_disconnect", [](CommandContext& ctx, const Args& a) {
    std::string root = a.str("root");
    // False is a normal reply here, not an error: the plug-in refused or has no disconnect
    // function.
    return reply_of(with_plugin(ctx, a.path("pluginPath"), [&](const WfxPlugin& p) -> Result<bool> {
      return wfx_disconnect_root(p, root);
    }));
  });
  setup.add("wfx_upload", [](CommandContext& ctx, const Args& a) {
    std::string plugin_path = a.path("pluginPath");
    auto sources = a.paths("sources");
    std::string dest_dir = a.str("destDir");
    bool move = a.boolean("mov");
    // The job wraps the wait for the wfx thread, so its hooks exist for the whole transfer. The
    // lambda refers to this handler's locals, so run_job must not return before it ends.
    return run_job(ctx, a.str("jobId"), "copy", [&](const JobHooks& hooks) {
      return transfer_reply(with_plugin(ctx, plugin_path, [&](const WfxPlugin& p) {
        return wfx_upload_tree(p, sources, dest_dir, move, hooks);
      }));
    });
  });
  setup.add("wfx_download", [](CommandContext& ctx, const Args& a) {
    std::string plugin_path = a.path("pluginPath");
    auto items = items_arg(a);
    // A local folder here, while the upload's destDir is a remote one; hence the different
    // accessors.
    std::string dest_dir = a.path("destDir");
    bool move = a.boolean("mov");
    return run_job(ctx, a.str("jobId"), "copy", [&](const JobHooks& hooks) {
      return transfer_reply(with_plugin(ctx, plugin_path, [&](const WfxPlugin& p) {
        return wfx_download_tree(p, items, dest_dir, move, hooks);
      }));
    });
  });
  setup.add("wfx_delete", [](CommandContext& ctx, const Args& a) {
    auto items = items_arg(a);
    // Runs without run_job, so wfx_delete_items receives no hooks.
    return transfer_reply(with_plugin(ctx, a.path("pluginPath"), [&](const WfxPlugin& p) {
      return wfx_delete_items(p, items);
    }));
  });
  setup.add("wfx_answer", [](CommandContext&, const Args& a) {
    // Called directly: queued on the wfx thread, it would wait behind the very request it is meant
    // to release.
    wfx_answer(a.u64("id"), a.boolean("ok"), a.str("value"));
    return Reply::ok(nullptr);
  });
  setup.add("wfx_creds_list", [](CommandContext&, const Args&) { return Reply::ok(bm::Json::array()); });
  setup.add("wfx_creds_delete", [](CommandContext&, const Args& a) { return wfx_creds_delete(a.str("target")); });
  // Releases a thread blocked in wfx_request_proc, which has no time-out of its own and could
  // otherwise hold up the exit.
  setup.on_exit(wfx_cancel_pending_requests);
}

}  // namespace bm::plugins
