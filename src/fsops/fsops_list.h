#pragma once
// Listing local folders: one folder as it is enumerated, or every non-folder
// entry below a folder as one flat list.
#include <cstddef>
#include <string>
#include <vector>

#include "fsops/fsops_entry.h"

namespace bm::fsops {

inline constexpr size_t recursive_listing_limit = 100000;

// The entries of one folder in enumeration order; links are described, not
// followed. Entries whose metadata cannot be read are left out.
Result<std::vector<FileEntry>> list_dir(const std::string& path);

// Every non-folder entry below `path`, names relative to it, at most
// `limit` entries. Folders are walked last found first; links are listed,
// never descended. Only the starting folder failing to open is an error.
Result<std::vector<FileEntry>> list_dir_recursive(const std::string& path,
                                                  size_t limit = recursive_listing_limit);

}  // namespace bm::fsops
