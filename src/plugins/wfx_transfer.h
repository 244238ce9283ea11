#pragma once
// Whole selections between the local disk and a WFX plug-in's file system:
// uploads and downloads on the shared transfer engine, and deletes. They run
// on the wfx thread, inside one job.
#include <string>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "plugins/wfx_host.h"

namespace bm::plugins {

struct WfxItem {
  std::string path;  // the plug-in's path, '\' between names
  bool is_dir = false;
};

// Copies (or moves) local files and folders into the remote folder
// `dest_dir`; answers the number of files placed.
Result<uint64_t> wfx_upload_tree(const WfxPlugin& p, const std::vector<std::string>& sources,
                                 const std::string& dest_dir, bool move, const JobHooks& hooks);
// Copies (or moves) remote items into the local folder `dest_dir`; names
// that could leave it are left out.
Result<uint64_t> wfx_download_tree(const WfxPlugin& p, const std::vector<WfxItem>& items,
                                   const std::string& dest_dir, bool move, const JobHooks& hooks);
// Deletes remote items, folders with everything below them; answers the
// files deleted inside selected folders plus the selected items deleted.
Result<uint64_t> wfx_delete_items(const WfxPlugin& p, const std::vector<WfxItem>& items);

}  // namespace bm::plugins
