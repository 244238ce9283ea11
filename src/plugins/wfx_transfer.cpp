#include "plugins/wfx_transfer.h"

#include "base/folder_chain.h"
#include "plugins/wfx_callbacks.h"
#include "plugins/wfx_calls.h"
#include "plugins/wfx_fs.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"

namespace bm::plugins {
namespace {

constexpr int kMaxDepth = 256;

// The status calls around a transfer, the end one on every way out; the
// progress callback sees the job's cancel flag meanwhile.
class TransferFrame {
 public:
  TransferFrame(const WfxPlugin& p, std::string status_path, int operation, const JobHooks& hooks)
      : p_(p), status_path_(std::move(status_path)), operation_(operation), active_(hooks) {
    wfx_status(p_, status_path_, FS_STATUS_START, operation_);
  }
  ~TransferFrame() { wfx_status(p_, status_path_, FS_STATUS_END, operation_); }
  TransferFrame(const TransferFrame&) = delete;
  TransferFrame& operator=(const TransferFrame&) = delete;

 private:
  const WfxPlugin& p_;
  std::string status_path_;
  int operation_;
  ActiveTransfer active_;
};

vfs::TransferOptions wfx_options(bool move) {
  vfs::TransferOptions options;
  options.policy = ConflictPolicy::Overwrite;
  options.move = move;
  options.progress_separator = '\\';
  return options;
}

}  // namespace

Result<uint64_t> wfx_upload_tree(const WfxPlugin& p, const std::vector<std::string>& sources,
                                 const std::string& dest_dir, bool move, const JobHooks& hooks) {
  TransferFrame frame(p, dest_dir, FS_STATUS_OP_PUT_MULTI, hooks);
  vfs::LocalFileSystem local(vfs::LocalFileSystem::Links::Follow);
  WfxFileSystem remote(p);
  std::vector<vfs::TransferItem> items;
  for (const auto& source : sources) items.push_back({source, std::nullopt});
  auto options = wfx_options(move);
  options.texts.source_delete_failed = "로컬 원본 '{}' 삭제 실패: {}";
  // As with the other servers: a missing destination shows as the first
  // file that cannot be placed, with the plug-in's reason.
  options.destination_left_to_files = true;
  auto report = vfs::transfer_tree(local, items, remote, dest_dir, options, hooks);
  if (!report) return report.error();
  return report.value().files;
}

Result<uint64_t> wfx_download_tree(const WfxPlugin& p, const std::vector<WfxItem>& items,
                                   const std::string& dest_dir, bool move, const JobHooks& hooks) {
  TransferFrame frame(p, "\\", FS_STATUS_OP_GET_MULTI, hooks);
  WfxFileSystem remote(p);
  vfs::LocalFileSystem local(vfs::LocalFileSystem::Links::Keep);
  std::vector<vfs::TransferItem> selection;
  for (const auto& item : items) {
    selection.push_back({item.path, item.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File});
  }
  auto options = wfx_options(move);
  options.texts.source_delete_failed = "원본 '{}' 삭제 실패 (이동)";
  // A typed destination that does not exist yet is made, as for the other remotes.
  make_folder_chain(dest_dir);
  auto report = vfs::transfer_tree(remote, selection, local, dest_dir, options, hooks);
  if (!report) return report.error();
  return report.value().files;
}

Result<uint64_t> wfx_delete_items(const WfxPlugin& p, const std::vector<WfxItem>& items) {
  wfx_status(p, "\\", FS_STATUS_START, FS_STATUS_OP_DELETE);
  auto deleted = [&]() -> Result<uint64_t> {
    uint64_t count = 0;
    for (const auto& item : items) {
      if (!item.is_dir) {
        if (!wfx_delete_file(p, item.path)) return Error::msg("'" + item.path + "' 삭제 실패");
        ++count;
        continue;
      }
      // Files first in walk order, then the folders deepest first.
      std::vector<std::string> folders;
      std::vector<std::pair<std::string, int>> pending{{item.path, 0}};
      while (!pending.empty()) {
        auto [dir, depth] = std::move(pending.back());
        pending.pop_back();
        // Deeper than this is a plug-in reporting a folder inside itself.
        if (depth >= kMaxDepth) return Error::msg("'" + dir + "' 폴더가 너무 깊습니다");
        for (const auto& entry : wfx_list_remote(p, dir)) {
          if (!vfs::trusted_name(entry.name, "\\")) continue;
          std::string path = wfx_join(dir, entry.name);
          if (entry.is_dir) {
            folders.push_back(path);
            pending.push_back({path, depth + 1});
          } else {
            if (!wfx_delete_file(p, path)) return Error::msg("'" + path + "' 삭제 실패");
            ++count;
          }
        }
      }
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (!wfx_remove_dir(p, *it)) return Error::msg("'" + *it + "' 폴더 삭제 실패");
      }
      if (!wfx_remove_dir(p, item.path)) return Error::msg("'" + item.path + "' 폴더 삭제 실패");
      ++count;
    }
    return count;
  }();
  wfx_status(p, "\\", FS_STATUS_END, FS_STATUS_OP_DELETE);
  return deleted;
}

}  // namespace bm::plugins

