#pragma once
// Deleting whole trees over `FileSystem`: each selected folder is walked whole
// first (so a listing that fails deletes nothing of it), then its files go in
// walk order and its folders deepest first. Entry kinds come from the
// listings; links are entries of their own, never followed.
#include <cstdint>
#include <string>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "vfs/vfs.h"
#include "vfs/vfs_transfer.h"

namespace bm::vfs {

// The texts a family answers; "{0}" is the entry's path, "{1}" the verb's
// message ("{}" takes them in order).
struct DeleteTexts {
  std::string cancelled = "취소되었습니다";
  std::string file_failed = "{1}";
  std::string folder_failed = "{1}";
  std::string list_failed = "{1}";
  std::string too_deep = "'{}' 폴더가 너무 깊습니다";  // the folder's path
};

struct DeleteOptions {
  DeleteTexts texts;
  // Characters a listed name must not hold to be addressed below its folder;
  // empty: the family's separators. A name that cannot be addressed is left,
  // and so is the folder holding it.
  std::string name_separators;
};

struct DeleteReport {
  uint64_t files = 0;             // files and links removed
  uint64_t folders = 0;           // folders removed, selected ones included
  uint64_t selected_folders = 0;  // selected items that were folders
  uint64_t entries() const { return files + folders; }
};

// Deletes each item with everything below it, testing the cancel flag
// before each entry. Answers the report, or the first failure in the
// family's text.
Result<DeleteReport> delete_tree(FileSystem& fs, const std::vector<TransferItem>& items,
                                 const DeleteOptions& options, const JobHooks& hooks);

}  // namespace bm::vfs
