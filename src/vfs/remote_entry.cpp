#include "vfs/remote_entry.h"

namespace bm::vfs {

Json remote_entries_json(const std::vector<RemoteEntry>& entries) {
  Json out = Json::array();
  for (const auto& e : entries) {
    Json item = Json::object();
    item["name"] = e.name;
    item["isDir"] = e.is_dir;
    item["size"] = e.size;
    item["modified"] = e.modified;
    item["hidden"] = e.hidden;
    item["readonly"] = e.readonly;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace bm::vfs
