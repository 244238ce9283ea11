#pragma once
// What the rclone commands and the rclone file system share: the path rule,
// the file-system string of a remote, folder listings and their entries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "net/net_registry.h"

namespace bm {

// The daemon's name for a remote's root: "photos" gives "photos:".
std::string rclone_fs_of(std::string_view remote);

// A path inside a remote as the page writes it ("\docs\a.txt") in the
// daemon's form ("docs/a.txt"): leading '\' removed, the others made '/'.
std::string rclone_remote_path(std::string_view path);

// The remote's root itself: nothing but separators. Deleting or moving it
// would take the whole remote.
bool is_remote_root(std::string_view remote_path);

// "2024-05-01T10:00:00.5+09:00" as milliseconds since 1970 UTC; 0 when the
// text is not of that form. Fractions of a second are dropped.
int64_t parse_rclone_modtime(std::string_view text);

// One `operations/list` request: the reply's "list" items, or none when the
// reply holds no such array.
Result<std::vector<Json>> rclone_list_op(const std::string& fs, const std::string& remote, bool recurse);

// A listing item as a remote entry; unreadable fields take their defaults
// (sizes that are not whole and above 0 read as 0).
net::RemoteEntry rclone_remote_entry(const Json& item);

}  // namespace bm
