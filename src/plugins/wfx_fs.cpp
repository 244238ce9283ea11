/*
 * Carries out the transfer engine's file operations through plug-in calls and turns their results
 * into vfs entries and errors. Listing a folder stores its entries by full path and marks the
 * folder as listed; stat answers from that store and lists a parent only when it is not yet
 * marked. Since a marked folder is not listed again by stat, mkdir, write_from and the removals
 * update the store themselves.
 */
#include "plugins/wfx_fs.h"

#include "plugins/wfx_calls.h"

namespace bm::plugins {
namespace {

vfs::Entry entry_of(const RemoteEntry& e) {
  vfs::Entry entry{e.name, e.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File, e.size, std::nullopt};
  // Milliseconds become nanoseconds, so 1500 turns into 1500000000; a time of 0 means none is
  // known and leaves the field empty.
  if (e.modified != 0) entry.modified_ns = e.modified * 1000000;
  return entry;
}

bool is_root(const std::string& path) { return path.empty() || path == "\\"; }

}  // namespace

Result<std::vector<vfs::Entry>> WfxFileSystem::list(const std::string& dir, const JobHooks&) {
  std::vector<vfs::Entry> entries;
  for (const auto& e : wfx_list_remote(plugin_, dir)) {
    entries.push_back(entry_of(e));
    known_.insert_or_assign(child(dir, e.name), entries.back());
  }
  // Marked even when the folder is empty, so that stat does not list it again.
  listed_.insert(dir);
  return entries;
}

// Plug-ins have no stat: the entry is looked up in its folder's listing.
Result<vfs::Entry> WfxFileSystem::stat(const std::string& path, const JobHooks& hooks) {
  // The root lies in no folder whose listing could name it, so it is answered directly.
  if (is_root(path)) return vfs::Entry{"\\", vfs::EntryKind::Folder, 0, std::nullopt};
  // Trailing separators would leave an empty name: "\a\b\" becomes "\a\b", then splits into parent
  // "\a" and name "b".
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '\\') trimmed.pop_back();
  size_t cut = trimmed.rfind('\\');
  // Both "\a" and a bare "a" have the root as their parent.
  std::string parent = cut == std::string::npos || cut == 0 ? "\\" : trimmed.substr(0, cut);
  // A failed listing is not reported by itself; the lookup below then ends in not found.
  if (!listed_.contains(parent)) (void)list(parent, hooks);
  if (auto it = known_.find(child(parent, trimmed.substr(cut == std::string::npos ? 0 : cut + 1)));
      it != known_.end()) {
    return it->second;
  }
  return Error::coded(vfs::codes::kNotFound, wfx_result_message(FS_FILE_NOTFOUND));
}

Status WfxFileSystem::mkdir(const std::string& path, const JobHooks&) {
  if (!wfx_make_dir(plugin_, path)) return Error::msg("폴더를 만들 수 없습니다 (플러그인이 거부)");
  known_.insert_or_assign(path, vfs::Entry{path, vfs::EntryKind::Folder, 0, std::nullopt});
  return {};
}

Status WfxFileSystem::remove(const std::string& path, const JobHooks& hooks) {
  auto st = stat(path, hooks);
  // An entry that stat cannot find is tried as a file, so the plug-in itself gives the final
  // answer.
  return remove_as(path, st ? st.value().kind : vfs::EntryKind::File, hooks);
}

Status WfxFileSystem::remove_as(const std::string& path, vfs::EntryKind kind, const JobHooks&) {
  if (kind == vfs::EntryKind::Folder) {
    if (!wfx_remove_dir(plugin_, path)) return Error::msg("'" + path + "' 폴더 삭제 실패");
  } else if (!wfx_delete_file(plugin_, path)) {
    return Error::msg("'" + path + "' 삭제 실패");
  }
  known_.erase(path);
  return {};
}

Status WfxFileSystem::rename(const std::string& from, const std::string& to, bool replace, const JobHooks&) {
  int32_t result = wfx_renmov_file(plugin_, from, to, true, replace);
  if (result == FS_FILE_EXISTS || result == FS_FILE_EXISTSRESUMEALLOWED) {
    return Error::coded(vfs::codes::kExists, wfx_result_message(result));
  }
  if (result != FS_FILE_OK) return wfx_result_error(result);
  return {};
}

Status WfxFileSystem::read_to(const std::string& path, const std::string& local_file, const JobHooks&) {
  int32_t result = wfx_get_file(plugin_, path, local_file);
  if (result != FS_FILE_OK) return wfx_result_error(result);
  return {};
}

Status WfxFileSystem::write_from(const std::string& local_file, const std::string& path, const JobHooks&) {
  int32_t result = wfx_put_file(plugin_, local_file, path);
  if (result != FS_FILE_OK) return wfx_result_error(result);
  // Without this entry, stat would miss the new file in a folder listed earlier. It records
  // existence and kind; the size stays 0.
  known_.insert_or_assign(path, vfs::Entry{path, vfs::EntryKind::File, 0, std::nullopt});
  return {};
}

std::string WfxFileSystem::child(const std::string& dir, const std::string& name) const {
  return wfx_join(dir, name);
}

}  // namespace bm::plugins
