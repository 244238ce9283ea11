#pragma once
// The local path helpers and the local tree engine under the names the file
// operations use.
#include "vfs/local_copy.h"
#include "vfs/local_paths.h"
#include "vfs/local_tree.h"

namespace bm::fsops {

using vfs::canonical_path;
using vfs::exists_follow;
using vfs::final_name;
using vfs::free_name_now;
using vfs::is_dir_follow;
using vfs::is_newer;
using vfs::join_path;
using vfs::lies_within;
using vfs::os_text;
using vfs::path_text;
using vfs::remove_tree;
using vfs::same_item;
using vfs::stat_follow;
using vfs::stat_nofollow;
using vfs::temp_name_beside;
using vfs::unique_name;

using vfs::cancelled_error;
using vfs::claim_free_name;
using vfs::copy_file_atomically;
using vfs::into_itself_text;
using vfs::kCancelledText;
using vfs::refuse_into_itself;
using vfs::NextFreeName;
using vfs::Placement;
using vfs::rename_into_place;
using vfs::TreeMode;
using vfs::TreeTransfer;

}  // namespace bm::fsops
