#pragma once
// Listing local folders: one folder as it is enumerated, or every non-folder
// entry below a folder as one flat list.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fsops/fsops_entry.h"
#include "fsops/fsops_walk.h"

namespace bm::fsops {

inline constexpr size_t recursive_listing_limit = 100000;

// One folder as read: its names as the system gave them, batch by batch in
// enumeration order, with the metadata of each (entries whose metadata could
// not be read are marked absent). The records are made from it only when
// they are written out.
struct ListedBatch {
  FolderNames names;
  std::vector<EntryMeta> metas;  // one per name
};
struct FolderListing {
  std::string prefix;  // the folder's path as given, ending in '/'
  std::vector<std::unique_ptr<ListedBatch>> batches;

  // fn(raw name, metadata) for every entry that was read, in order.
  template <class F>
  void each_present(F fn) const {
    for (const auto& batch : batches) {
      for (size_t i = 0; i < batch->metas.size(); ++i) {
        if (batch->metas[i].present) fn(batch->names.name(i), batch->metas[i]);
      }
    }
  }
  size_t present_count() const;
};

Result<FolderListing> list_folder(const std::string& path);

// A folder opened for listing; fails with the listing's own text.
Result<UniqueFd> open_listed_folder(const std::string& path);
// Reads the open folder's next batches into `listing` until at least
// `wanted` more names are in or the folder has ended, with the metadata of
// each. Answers whether the folder may hold more.
bool read_folder_part(int fd, FolderReader& reader, FolderListing& listing, size_t wanted);

// The answer of the listing command: the records of `list_dir`, written
// straight from the listing in the form the receiver reads.
Reply listing_reply(FolderListing listing);
// One part of a listing sent in parts: {"entries": records, "more": whether
// another part follows}; packed for the pages with "more" among its fields.
// The first part may carry "news": the number of the last folder-change
// notice sent before the folder was read (see WatchRegistry).
Reply listing_part_reply(FolderListing part, bool more, std::optional<uint64_t> news = std::nullopt);

// The entries of one folder in enumeration order; links are described, not
// followed. Entries whose metadata cannot be read are left out.
Result<std::vector<FileEntry>> list_dir(const std::string& path);

// Every non-folder entry below `path`, names relative to it, at most
// `limit` entries. Folders are walked last found first; links are listed,
// never descended. Only the starting folder failing to open is an error.
Result<std::vector<FileEntry>> list_dir_recursive(const std::string& path,
                                                  size_t limit = recursive_listing_limit);

}  // namespace bm::fsops
