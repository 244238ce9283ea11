// Upload and download jobs between the local disk and an SFTP or FTP
// connection, run by the shared transfer engine: the whole selection is
// walked first, names from the server that could leave the target folder are
// skipped, each file is written under a temporary name and renamed into
// place, and progress counts files.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "base/job_runner.h"
#include "base/reply_of.h"
#include "net/net_commands.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"

namespace bm::net {

namespace {

// The local sources of an upload, links followed (a linked folder is sent
// with its contents). A move deletes what it sent, except what it reached
// through a link: the link and everything below it stay.
class UploadSources final : public vfs::FileSystem {
 public:
  Result<std::vector<vfs::Entry>> list(const std::string& dir, const JobHooks& hooks) override {
    auto entries = disk_.list(dir, hooks);
    if (entries) {
      for (const auto& e : entries.value()) note_link(disk_.child(dir, e.name));
    }
    return entries;
  }
  Result<vfs::Entry> stat(const std::string& path, const JobHooks& hooks) override {
    note_link(path);
    return disk_.stat(path, hooks);
  }
  Status mkdir(const std::string& path, const JobHooks& hooks) override { return disk_.mkdir(path, hooks); }
  Status remove(const std::string& path, const JobHooks& hooks) override {
    if (reached_through_link(path)) return {};
    return disk_.remove(path, hooks);
  }
  Status rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) override {
    return disk_.rename(from, to, replace, hooks);
  }
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override {
    return disk_.read_to(path, local_file, hooks);
  }
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override {
    return disk_.write_from(local_file, path, hooks);
  }
  std::string child(const std::string& dir, const std::string& name) const override { return disk_.child(dir, name); }
  std::optional<std::string> local_path(const std::string& path) const override { return path; }

 private:
  void note_link(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) links_.insert(path);
  }
  bool reached_through_link(const std::string& path) const {
    for (auto it = links_.begin(); it != links_.end(); ++it) {
      if (path == *it || (path.size() > it->size() && path.compare(0, it->size(), *it) == 0 && path[it->size()] == '/')) {
        return true;
      }
    }
    return false;
  }

  vfs::LocalFileSystem disk_{vfs::LocalFileSystem::Links::Follow};
  std::set<std::string> links_;
};

using TransferWork =
    std::function<Result<vfs::TransferReport>(const NetConfig&, RemoteFs&, const JobHooks&)>;

// A transfer job on the command's connection: an unknown connection fails
// before the job is registered; the connection is opened inside the job.
// Answers the number of files placed.
// A download answers its protocol's own texts: FTP names the item, SFTP
// gives the download's message unchanged ("원격 파일 열기 실패: …",
// "읽기 오류: …", "로컬 파일 만들기 실패: …").
vfs::TransferTexts download_texts(const NetConfig& config) {
  vfs::TransferTexts texts;
  texts.read_failed = is_ftp(config) ? "'{}' 다운로드 실패: {}" : "{1}";
  texts.write_failed = "'{}' 저장 실패: {}";
  return texts;
}

Reply run_transfer_job(CommandContext& ctx, const Args& args, const TransferWork& work) {
  auto config = lookup_net_config(args.str("connId"));
  if (!config) return Reply::fail(config.error());
  return run_job(ctx, args.str("jobId"), "copy", [&](const JobHooks& hooks) {
    auto remote = open_remote(config.value());
    if (!remote) return Reply::fail(remote.error());
    auto report = work(config.value(), *remote.value(), hooks);
    return reply_of(report, [](const vfs::TransferReport& r) { return bm::Json(r.files); });
  });
}

}  // namespace

Reply net_upload_body(CommandContext& ctx, const Args& args) {
  return run_transfer_job(ctx, args, [&](const NetConfig& config, RemoteFs& remote, const JobHooks& hooks) {
    std::vector<vfs::TransferItem> items;
    for (auto& source : args.paths("sources")) items.push_back({std::move(source), std::nullopt});
    UploadSources local;
    vfs::TransferOptions options;
    options.move = args.boolean("mov");
    options.progress_separator = '\\';
    options.destination_left_to_files = true;
    options.texts.source_delete_failed = "로컬 원본 '{}' 삭제 실패: {}";
    return vfs::transfer_tree(local, items, remote, resolve_remote_path(config.remote_root, args.path("destDir")),
                              options, hooks);
  });
}

Reply net_download_body(CommandContext& ctx, const Args& args) {
  return run_transfer_job(ctx, args, [&](const NetConfig& config, RemoteFs& remote, const JobHooks& hooks) {
    std::vector<vfs::TransferItem> items;
    for (const auto& item : wfx_items_from_json(args.json("items"))) {
      items.push_back({resolve_remote_path(config.remote_root, item.path),
                       item.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File});
    }
    std::string dest_dir = args.path("destDir");
    std::error_code ignored;
    std::filesystem::create_directories(dest_dir, ignored);
    vfs::LocalFileSystem local;
    vfs::TransferOptions options;
    options.move = args.boolean("mov");
    options.texts = download_texts(config);
    return vfs::transfer_tree(remote, items, local, dest_dir, options, hooks);
  });
}

}  // namespace bm::net
