/*
 * Turns the file-system verbs into daemon requests and the replies into entries or errors. The
 * state is one string, the remote's name with its ':', fixed at construction and sent with each
 * request. Listing items pass through `entry_of`; the other replies count only as success or
 * failure. The job hooks are not looked at here, so a request under way runs until the daemon
 * answers.
 */
#include "net/rclone_fs.h"

#include "base/utf8.h"
#include "net/rclone.h"
#include "net/rclone_ops.h"

namespace bm {
namespace {

vfs::Entry entry_of(const Json& item) {
  net::RemoteEntry fields = rclone_remote_entry(item);
  vfs::Entry entry;
  entry.name = fields.name;
  entry.kind = fields.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File;
  entry.size = fields.size;
  // An item without a time keeps the entry's default; setting it from the parsed 0 would claim a
  // date in 1970.
  if (item.is_object() && item.contains("ModTime") && item["ModTime"].is_string()) {
    // Milliseconds to nanoseconds: 1714525200000 becomes 1714525200000000000.
    entry.modified_ns = fields.modified * 1000000;
  }
  return entry;
}

// A local file as the daemon names it: its folder as a file-system string
// and its name inside it. Bytes that are not UTF-8 cannot reach the daemon.
std::pair<std::string, std::string> local_fs_and_name(const std::string& local_file) {
  auto cut = local_file.rfind('/');
  if (cut == std::string::npos) return {"", utf8_lossy(local_file)};
  // "/tmp/a.txt" splits into "/tmp" and "a.txt". For "/a.txt" the cut is 0 and the substring would
  // be empty, so the folder is written out as "/".
  std::string folder = cut == 0 ? "/" : local_file.substr(0, cut);
  return {utf8_lossy(folder), utf8_lossy(local_file.substr(cut + 1))};
}

Status status_of(const Result<Json>& reply) {
  if (!reply) return reply.error();
  return {};
}

}  // namespace

RcloneFileSystem::RcloneFileSystem(const std::string& remote) : fs_(rclone_fs_of(remote)) {}

Result<std::vector<vfs::Entry>> RcloneFileSystem::list(const std::string& dir, const JobHooks&) {
  auto items = rclone_list_op(fs_, dir, false);
  if (!items) return items.error();
  std::vector<vfs::Entry> entries;
  for (const Json& item : items.value()) entries.push_back(entry_of(item));
  return entries;
}

Result<vfs::Entry> RcloneFileSystem::stat(const std::string& path, const JobHooks&) {
  // The root is answered without a request, as a nameless folder of size 0 and unknown time.
  if (is_remote_root(path)) return vfs::Entry{"", vfs::EntryKind::Folder, 0, std::nullopt};
  auto reply = rclone_rc_call("operations/stat", Json{{"fs", fs_}, {"remote", path}});
  if (!reply) return reply.error();
  const Json& value = reply.value();
  // A successful reply without an item object means nothing is at that path. Its own code lets
  // `rename` tell this from a failed request.
  if (!value.is_object() || !value.contains("item") || !value["item"].is_object()) {
    return Error::coded(vfs::codes::kNotFound, "'" + path + "' 항목이 없습니다");
  }
  return entry_of(value["item"]);
}

Status RcloneFileSystem::mkdir(const std::string& path, const JobHooks&) {
  return status_of(rclone_rc_call("operations/mkdir", Json{{"fs", fs_}, {"remote", path}}));
}

Status RcloneFileSystem::remove(const std::string& path, const JobHooks& hooks) {
  if (is_remote_root(path)) return Error::msg(kRcloneRootRefused);
  auto entry = stat(path, hooks);
  if (!entry) return entry.error();
  // The kind decides the request, hence the `stat` first. `rmdir` takes only an empty folder, so a
  // folder with contents is an error here, unlike with `purge`.
  const char* operation = entry.value().kind == vfs::EntryKind::Folder ? "operations/rmdir" : "operations/deletefile";
  return status_of(rclone_rc_call(operation, Json{{"fs", fs_}, {"remote", path}}));
}

Status RcloneFileSystem::rename(const std::string& from, const std::string& to, bool replace,
                                const JobHooks& hooks) {
  if (is_remote_root(from) || is_remote_root(to)) return Error::msg(kRcloneRootRefused);
  if (!replace) {
    auto existing = stat(to, hooks);
    if (existing) return Error::coded(vfs::codes::kExists, "'" + to + "' 항목이 이미 있습니다");
    // Only "not found" lets the move go on. After another error it is unknown whether the target
    // exists, so that error is returned and nothing moves.
    if (existing.error().code != vfs::codes::kNotFound) return existing.error();
  }
  return status_of(rclone_rc_call(
      "operations/movefile", Json{{"srcFs", fs_}, {"srcRemote", from}, {"dstFs", fs_}, {"dstRemote", to}}));
}

Status RcloneFileSystem::read_to(const std::string& path, const std::string& local_file, const JobHooks&) {
  auto [folder, name] = local_fs_and_name(local_file);
  return status_of(rclone_rc_call(
      "operations/copyfile", Json{{"srcFs", fs_}, {"srcRemote", path}, {"dstFs", folder}, {"dstRemote", name}}));
}

Status RcloneFileSystem::write_from(const std::string& local_file, const std::string& path, const JobHooks&) {
  auto [folder, name] = local_fs_and_name(local_file);
  return status_of(rclone_rc_call(
      "operations/copyfile", Json{{"srcFs", folder}, {"srcRemote", name}, {"dstFs", fs_}, {"dstRemote", path}}));
}

std::string RcloneFileSystem::child(const std::string& dir, const std::string& name) const {
  // The root is "", and joining it with '/' would give "/a" instead of "a". "docs" and "docs/"
  // both give "docs/a".
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace bm
