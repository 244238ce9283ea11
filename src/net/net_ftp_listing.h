#pragma once
// Lines of an FTP LIST reply as remote entries: the long listing of Unix
// servers, the folder listing of Windows servers, and machine-listing fact
// lines. A line of none of these forms (a summary, a banner, a device) is
// dropped, and so are "." and "..".
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_registry.h"

namespace bm::net {

// One line (no line end); `now` is the UTC clock, for dates without a year.
std::optional<RemoteEntry> parse_ftp_line(std::string_view line, std::time_t now);

// The whole data stream: split at line feeds, invalid UTF-8 replaced.
std::vector<RemoteEntry> parse_ftp_listing(std::string_view data, std::time_t now);

}  // namespace bm::net
