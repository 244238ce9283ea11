#pragma once
// One entry of a remote listing (SFTP, FTP, rclone, file-system plug-ins), as
// every remote listing command answers it to the page.
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace bm::vfs {

struct RemoteEntry {
  std::string name;
  bool is_dir = false;
  uint64_t size = 0;
  int64_t modified = 0;  // milliseconds since 1970 UTC, 0 when unknown
  bool hidden = false;
  bool readonly = false;
};

// An array of {name, isDir, size, modified, hidden, readonly}.
Json remote_entries_json(const std::vector<RemoteEntry>& entries);

}  // namespace bm::vfs
