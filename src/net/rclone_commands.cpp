// The rclone commands: settings and probes, browsing and edits of a remote,
// and the two transfer jobs.
#include <filesystem>

#include "base/folder_chain.h"
#include "base/job_runner.h"
#include "base/reply_of.h"
#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/paths.h"
#include "net/rclone.h"
#include "net/rclone_fs.h"
#include "net/rclone_ops.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"

namespace bm {
namespace {

const char kCancelled[] = "취소되었습니다";

// The last name of a daemon path, trailing '/' ignored.
std::string last_name(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  auto cut = path.rfind('/');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string join_local(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

Reply set_path_body(CommandContext&, const Args& args) {
  set_rclone_program_path(args.str("path"));
  return Reply::ok(nullptr);
}

// One daemon serves every remote: there is no session to end.
Reply disconnect_body(CommandContext&, const Args&) { return Reply::ok(true); }

Reply available_body(CommandContext&, const Args&) { return reply_of(rclone_version_line()); }

Reply remotes_body(CommandContext&, const Args&) { return reply_of(rclone_remote_names()); }

Reply list_body(CommandContext&, const Args& args) {
  auto items = rclone_list_op(rclone_fs_of(args.str("remote")), rclone_remote_path(args.str("path")), false);
  if (!items) return Reply::fail(items.error());
  std::vector<net::RemoteEntry> entries;
  for (const Json& item : items.value()) entries.push_back(rclone_remote_entry(item));
  return Reply::ok(net::remote_entries_json(entries));
}

// The file lands under a temporary name beside its place and is renamed
// into it, so a failed copy never leaves a partial file under the real name.
Reply fetch_body(CommandContext&, const Args& args) {
  std::string remote_path = rclone_remote_path(args.str("remotePath"));
  std::string dest_dir = args.path("destDir");
  std::string name = last_name(remote_path);
  if (!vfs::trusted_name(name, "/") || has_nul(dest_dir)) {
    return Reply::fail("가져오기 실패: '" + name + "' 이름으로는 파일을 만들 수 없습니다");
  }
  make_folder_chain(dest_dir);
  RcloneFileSystem remote(args.str("remote"));
  std::string temporary = join_local(dest_dir, temp_file_name("fetch"));
  std::string target = join_local(dest_dir, name);
  if (auto copied = remote.read_to(remote_path, temporary, no_job_hooks()); !copied) {
    std::remove(temporary.c_str());
    return Reply::fail("가져오기 실패: " + copied.message());
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    int err = errno;
    std::remove(temporary.c_str());
    return Reply::fail("가져오기 실패: " + os_error_text(err));
  }
  return Reply::ok(encode_path(target));
}

Reply mkdir_body(CommandContext&, const Args& args) {
  Json params{{"fs", rclone_fs_of(args.str("remote"))}, {"remote", rclone_remote_path(args.str("path"))}};
  return reply_of(status_of(rclone_rc_call("operations/mkdir", params)));
}

Reply delete_body(CommandContext&, const Args& args) {
  std::string fs = rclone_fs_of(args.str("remote"));
  const Json& items = args.json("items");
  for (const Json& item : items) {
    std::string path = rclone_remote_path(item["path"].get<std::string>());
    bool is_dir = item["isDir"].get<bool>();
    const char* format = is_dir ? "' 폴더 삭제 실패: " : "' 삭제 실패: ";
    if (is_remote_root(path)) return Reply::fail("'" + path + format + kRcloneRootRefused);
    auto done = rclone_rc_call(is_dir ? "operations/purge" : "operations/deletefile",
                               Json{{"fs", fs}, {"remote", path}});
    if (!done) return Reply::fail("'" + path + format + done.message());
  }
  return Reply::ok(static_cast<uint32_t>(items.size()));
}

// A file is moved with `movefile`; only a folder falls back to `sync/move`,
// so a failed file move never turns into a folder move.
Reply renmov_body(CommandContext&, const Args& args) {
  std::string fs = rclone_fs_of(args.str("remote"));
  std::string from = rclone_remote_path(args.str("oldPath"));
  std::string to = rclone_remote_path(args.str("newPath"));
  if (is_remote_root(from) || is_remote_root(to)) return Reply::fail(kRcloneRootRefused);
  auto moved = rclone_rc_call("operations/movefile",
                              Json{{"srcFs", fs}, {"srcRemote", from}, {"dstFs", fs}, {"dstRemote", to}});
  if (moved) return Reply::ok(nullptr);
  RcloneFileSystem remote(args.str("remote"));
  auto source = remote.stat(from, no_job_hooks());
  if (!source || source.value().kind != vfs::EntryKind::Folder) return Reply::fail(moved.error());
  auto folder_moved =
      rclone_rc_call("sync/move", Json{{"srcFs", fs + from}, {"dstFs", fs + to}, {"deleteEmptySrcDirs", true}});
  if (!folder_moved) return Reply::fail(moved.error());
  return Reply::ok(nullptr);
}

Reply transfer_reply(const Result<vfs::TransferReport>& report, const JobHooks& hooks) {
  if (!report) {
    if (report.error().code == vfs::codes::kCancelled || hooks.cancelled()) return Reply::fail(kCancelled, kCancelledCode);
    return Reply::fail(report.error());
  }
  return Reply::ok(static_cast<uint32_t>(report.value().files));
}

vfs::TransferOptions transfer_options(bool move) {
  vfs::TransferOptions options;
  options.policy = ConflictPolicy::Overwrite;
  options.move = move;
  options.texts.cancelled = kCancelled;
  return options;
}

// After a whole download: the remote files that arrived, then the emptied
// folders of folder items. Only what was copied goes, and nothing goes when
// the job failed or was cancelled. Failures leave the source in place.
void remove_fetched_sources(RcloneFileSystem& remote, const std::vector<vfs::TransferItem>& items,
                            const vfs::TransferReport& report) {
  for (const auto& placed : report.placed) {
    (void)rclone_rc_call("operations/deletefile", Json{{"fs", remote.fs()}, {"remote", placed.source}});
  }
  for (const auto& item : items) {
    if (item.kind != vfs::EntryKind::Folder || is_remote_root(item.path)) continue;
    (void)rclone_rc_call("operations/rmdirs",
                         Json{{"fs", remote.fs()}, {"remote", item.path}, {"leaveRoot", false}});
  }
}

Reply upload_body(CommandContext& ctx, const Args& args) {
  std::vector<vfs::TransferItem> items;
  for (auto& source : args.paths("sources")) items.push_back({source, std::nullopt});
  std::string dest = rclone_remote_path(args.str("destDir"));
  while (!dest.empty() && dest.back() == '/') dest.pop_back();
  std::string remote_name = args.str("remote");
  bool move = args.boolean("mov");
  return run_job(ctx, args.str("jobId"), "copy", [&](const JobHooks& hooks) {
    // Nothing to send: no request, so no daemon is started.
    if (items.empty()) return Reply::ok(0);
    vfs::LocalFileSystem local(vfs::LocalFileSystem::Links::Follow);
    RcloneFileSystem remote(remote_name);
    // The daemon would make a missing receiving folder with the first file;
    // making it first keeps that, also for a selection of folders only.
    if (!is_remote_root(dest)) (void)remote.mkdir(dest, hooks);
    return transfer_reply(vfs::transfer_tree(local, items, remote, dest, transfer_options(move), hooks), hooks);
  });
}

Reply download_body(CommandContext& ctx, const Args& args) {
  std::vector<vfs::TransferItem> items;
  for (const Json& item : args.json("items")) {
    std::string path = rclone_remote_path(item["path"].get<std::string>());
    while (!path.empty() && path.back() == '/') path.pop_back();
    items.push_back({path, item["isDir"].get<bool>() ? vfs::EntryKind::Folder : vfs::EntryKind::File});
  }
  std::string dest_dir = args.path("destDir");
  std::string remote_name = args.str("remote");
  bool move = args.boolean("mov");
  return run_job(ctx, args.str("jobId"), "copy", [&](const JobHooks& hooks) {
    if (items.empty()) return Reply::ok(0);
    make_folder_chain(dest_dir);
    RcloneFileSystem remote(remote_name);
    vfs::LocalFileSystem local(vfs::LocalFileSystem::Links::Keep);
    auto report = vfs::transfer_tree(remote, items, local, dest_dir, transfer_options(false), hooks);
    if (report && move) remove_fetched_sources(remote, items, report.value());
    return transfer_reply(report, hooks);
  });
}

}  // namespace

void register_rclone(ModuleSetup& setup) {
  setup.add("rclone_set_path", set_path_body);
  setup.add("rclone_disconnect", disconnect_body);
  setup.add("rclone_available", available_body);
  setup.add("rclone_remotes", remotes_body);
  setup.add("rclone_list", list_body);
  setup.add("rclone_fetch", fetch_body);
  setup.add("rclone_mkdir", mkdir_body);
  setup.add("rclone_delete", delete_body);
  setup.add("rclone_renmov", renmov_body);
  setup.add("rclone_upload", upload_body);
  setup.add("rclone_download", download_body);
  setup.on_exit(stop_rclone_daemon);
}

}  // namespace bm
