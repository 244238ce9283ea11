#include "net/net_remote_fs.h"

#include "net/net_ftp.h"
#include "net/net_sftp.h"

namespace bm::net {

std::string remote_child_path(const std::string& parent, const std::string& name) {
  if (parent == ".") return name;
  std::string out = parent;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out + "/" + name;
}

Result<std::vector<vfs::Entry>> RemoteFs::list(const std::string& dir, const JobHooks&) {
  auto entries = list_entries(dir);
  if (!entries) return entries.error();
  std::vector<vfs::Entry> out;
  out.reserve(entries.value().size());
  for (auto& e : entries.value()) {
    std::optional<int64_t> ns;
    if (e.modified != 0) ns = e.modified * 1'000'000;
    out.push_back({std::move(e.name), e.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File, e.size, ns});
  }
  return out;
}

Status RemoteFs::mkdir(const std::string& path, const JobHooks&) { return make_folder(path); }

Result<std::unique_ptr<RemoteFs>> open_remote(const NetConfig& config) {
  if (is_ftp(config)) {
    auto ftp = open_ftp(config);
    if (!ftp) return ftp.error();
    return std::unique_ptr<RemoteFs>(std::move(ftp).value());
  }
  auto sftp = open_sftp(config.id);
  if (!sftp) return sftp.error();
  return std::unique_ptr<RemoteFs>(std::move(sftp).value());
}

}  // namespace bm::net
