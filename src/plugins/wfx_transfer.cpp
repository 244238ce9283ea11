#include "plugins/wfx_transfer.h"

#include "base/folder_chain.h"
#include "plugins/wfx_callbacks.h"
#include "plugins/wfx_calls.h"
#include "plugins/wfx_fs.h"
#include "vfs/vfs_delete.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"

namespace bm::plugins {
namespace {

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
  WfxFileSystem remote(p);
  std::vector<vfs::TransferItem> selection;
  for (const auto& item : items) {
    selection.push_back({item.path, item.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File});
  }
  // The plug-in's own refusals already name the entry ("'…' 삭제 실패").
  auto deleted = vfs::delete_tree(remote, selection, vfs::DeleteOptions{}, no_job_hooks());
  wfx_status(p, "\\", FS_STATUS_END, FS_STATUS_OP_DELETE);
  if (!deleted) return deleted.error();
  // Selected entries, and the files inside selected folders.
  return deleted.value().files + deleted.value().selected_folders;
}

}  // namespace bm::plugins

