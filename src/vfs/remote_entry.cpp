/*
 * Builds the JSON array for a remote listing, one record per entry in the order given, empty for
 * none.
 */
#include "vfs/remote_entry.h"

#include "vfs/vfs_replies.h"

namespace bm::vfs {

Json remote_entries_json(const std::vector<RemoteEntry>& entries) {
  Json out = Json::array();
  for (const auto& e : entries) {
    out.push_back(write_record<wire::RemoteEntry>(e.name, e.is_dir, e.size, e.modified, e.hidden, e.readonly).json);
  }
  return out;
}

}  // namespace bm::vfs
