// The remote commands on SFTP and FTP connections: registry and passwords,
// listing, the connection test, fetching one file, and edits. Each looks the
// connection up, turns front-end paths into server paths, opens the
// connection as a file system (the cached SFTP session under its lock, or a
// fresh FTP login ended with QUIT) and answers its result or first error.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/path_codec.h"
#include "base/reply_of.h"
#include "base/keychain.h"
#include "net/net.h"
#include "net/net_commands.h"
#include "net/net_remote_fs.h"
#include "net/net_ssh.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_delete.h"
#include "vfs/vfs_transfer.h"

namespace bm::net {

namespace {

// The connection of the command's `connId`, opened.
Result<std::unique_ptr<RemoteFs>> open_connection(const Args& args, NetConfig* config_out = nullptr) {
  auto config = lookup_net_config(args.str("connId"));
  if (!config) return config.error();
  // Copied out before the connection opens, because callers need its `remote_root` to turn their
  // paths into server paths.
  if (config_out != nullptr) *config_out = config.value();
  return open_remote(config.value());
}

std::string server_path(const NetConfig& config, const std::string& front_end_path) {
  return resolve_remote_path(config.remote_root, front_end_path);
}

// Takes the entries by value because their names are rewritten in place. They go through
// encode_path, as the path answered by net_fetch does.
bm::Json listing_json(std::vector<RemoteEntry> entries) {
  for (auto& e : entries) e.name = encode_path(e.name);
  return remote_entries_json(entries);
}

Reply net_register_body(CommandContext&, const Args& args) {
  register_net_config(net_config_from_json(args.json("config")));
  return Reply::ok(nullptr);
}

Reply net_save_password_body(CommandContext&, const Args& args) {
  // The key comes from net_password_service, which open_ftp also uses, with the config's id, to
  // find the password at login.
  if (!keychain_store_password(net_password_service(args.str("connId")), args.str("password"))) {
    return Reply::fail("비밀번호를 저장할 수 없습니다");
  }
  return Reply::ok(nullptr);
}

Reply net_delete_password_body(CommandContext&, const Args& args) {
  (void)keychain_delete_password(net_password_service(args.str("connId")));
  // Answers success whatever the keychain said, so deleting a password that was never stored is no
  // error for the page.
  return Reply::ok(nullptr);
}

Reply net_disconnect_body(CommandContext&, const Args& args) {
  return Reply::ok(drop_cached_session(args.str("connId")));
}

Reply net_list_body(CommandContext&, const Args& args) {
  NetConfig config;
  auto fs = open_connection(args, &config);
  if (!fs) return Reply::fail(fs.error());
  auto entries = fs.value()->list_entries(server_path(config, args.path("path")));
  if (!entries) return Reply::fail(entries.error());
  return Reply::ok(listing_json(std::move(entries).value()));
}

Reply net_test_body(CommandContext&, const Args& args) {
  NetConfig config;
  auto fs = open_connection(args, &config);
  if (!fs) return Reply::fail(fs.error());
  // Listing the root tests more than the login: the connection's `remote_root` must be readable
  // too. The entries themselves are thrown away.
  auto entries = fs.value()->list_entries(server_path(config, "\\"));
  return entries ? Reply::ok(nullptr) : Reply::fail(entries.error());
}

Reply net_mkdir_body(CommandContext&, const Args& args) {
  NetConfig config;
  auto fs = open_connection(args, &config);
  if (!fs) return Reply::fail(fs.error());
  auto made = fs.value()->make_folder(server_path(config, args.path("path")));
  return made ? Reply::ok(nullptr) : Reply::fail("폴더를 만들 수 없습니다: " + made.message());
}

Reply net_renmov_body(CommandContext&, const Args& args) {
  NetConfig config;
  auto fs = open_connection(args, &config);
  if (!fs) return Reply::fail(fs.error());
  // Both paths are resolved against the same root, so a move is only a rename within one
  // connection. rename_entry is called directly, without the lookup of an existing target that
  // FtpFs::rename makes.
  auto renamed = fs.value()->rename_entry(server_path(config, args.path("oldPath")),
                                          server_path(config, args.path("newPath")));
  return renamed ? Reply::ok(nullptr) : Reply::fail("이름 변경/이동 실패: " + renamed.message());
}

Reply net_delete_body(CommandContext&, const Args& args) {
  NetConfig config;
  auto fs = open_connection(args, &config);
  if (!fs) return Reply::fail(fs.error());
  std::vector<DeleteItem> items;
  // The page's `is_dir` is taken as given and decides whether an item is deleted as a folder or as
  // a file.
  for (auto& item : wfx_items_from_json(args.json("items"))) {
    items.push_back({server_path(config, item.path), item.is_dir});
  }
  return reply_of(delete_remote_items(*fs.value(), items));
}

Reply net_fetch_body(CommandContext&, const Args& args) {
  // Only looks the connection up; fetch_remote_file opens it itself, after it has checked the
  // local name.
  auto config = lookup_net_config(args.str("connId"));
  if (!config) return Reply::fail(config.error());
  std::string remote = args.path("remote");
  // The local name is taken from the front-end path, not from the resolved server path.
  auto fetched = fetch_remote_file(config.value(), server_path(config.value(), remote),
                                   last_backslash_name(remote), args.path("destDir"));
  if (!fetched) return Reply::fail(fetched.error());
  return Reply::ok(encode_path(fetched.value()));
}

}  // namespace

Result<uint32_t> delete_remote_items(RemoteFs& fs, const std::vector<DeleteItem>& items) {
  std::vector<vfs::TransferItem> selection;
  for (const auto& item : items) {
    selection.push_back({item.path, item.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File});
  }
  vfs::DeleteOptions options;
  // The first field is the entry's name and the second the reason, which fetch_remote_file picks
  // alone with "{1}".
  options.texts.file_failed = "'{}' 삭제 실패: {}";
  options.texts.folder_failed = "'{}' 폴더 삭제 실패: {}";
  // Server paths join names with '/' alone; any other name can be addressed.
  options.name_separators = "/";
  // Folders inside a selected folder are deleted but not counted. One selected file plus one
  // selected folder holding two files and a subfolder gives 3 files + 1 selected folder = 4.
  auto deleted = vfs::delete_tree(fs, selection, options, no_job_hooks());
  if (!deleted) return deleted.error();
  // Selected entries, and the files inside selected folders.
  return static_cast<uint32_t>(deleted.value().files + deleted.value().selected_folders);
}

Result<std::string> fetch_remote_file(const NetConfig& config, const std::string& remote_path,
                                      const std::string& local_name, const std::string& dest_dir) {
  // Checked before the folder is made and the connection opened, so a refused name leaves nothing
  // behind on disk and costs no login.
  if (local_name.empty() || !vfs::trusted_name(local_name, "/")) {
    return Error::msg("'" + local_name + "'은(는) 로컬 폴더에 만들 수 없는 이름입니다");
  }
  std::error_code ignored;
  // A failure is not reported here; writing into a folder that could not be made fails in the
  // transfer, which then gives the reason.
  std::filesystem::create_directories(dest_dir, ignored);
  auto fs = open_remote(config);
  if (!fs) return fs.error();
  vfs::LocalFileSystem local;
  vfs::TransferOptions options;
  // The reason alone: the fetched file is the one the user asked for.
  options.texts.read_failed = is_ftp(config) ? "가져오기 실패: {1}" : "{1}";
  options.texts.write_failed = "저장 실패: {1}";
  // The selection is a single item declared as a file, so no folder is walked. The job hooks are
  // the empty ones: this command reports no progress.
  auto report = vfs::transfer_tree(*fs.value(), {{remote_path, vfs::EntryKind::File}}, local, dest_dir, options,
                                   no_job_hooks());
  if (!report) return report.error();
  // A transfer can succeed without placing anything, and front() on an empty list would be
  // undefined.
  if (report.value().placed.empty()) return Error::msg("'" + local_name + "'을(를) 가져오지 못했습니다");
  // The answer is where the transfer says it put the file, not a path joined here from `dest_dir`
  // and the name.
  return report.value().placed.front().target;
}

// The quoted names are what callers use, so a body can be renamed freely but a name cannot.
// net_renmov serves both renaming and moving.
void register_net_commands(ModuleSetup& setup) {
  setup.add("net_register", net_register_body);
  setup.add("net_save_password", net_save_password_body);
  setup.add("net_delete_password", net_delete_password_body);
  setup.add("net_disconnect", net_disconnect_body);
  setup.add("net_list", net_list_body);
  setup.add("net_test", net_test_body);
  setup.add("net_fetch", net_fetch_body);
  setup.add("net_mkdir", net_mkdir_body);
  setup.add("net_delete", net_delete_body);
  setup.add("net_renmov", net_renmov_body);
  setup.add("net_upload", net_upload_body);
  setup.add("net_download", net_download_body);
}

}  // namespace bm::net
