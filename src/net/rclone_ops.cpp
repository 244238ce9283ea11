/*
 * Translates between the page's, the daemon's and the application's forms of paths, times and
 * listing items. A listing goes out through `rclone_list_op`, and its raw items are then read one
 * by one by `rclone_remote_entry`, which takes its time from `parse_rclone_modtime`. The functions
 * share no state, and only the listing contacts the daemon.
 */
#include "net/rclone_ops.h"

#include <charconv>
#include <optional>

#include "base/civil_time.h"
#include "net/rclone.h"

namespace bm {
namespace {

// A signed decimal that fills the whole range: optional sign, then digits.
std::optional<int64_t> whole_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = text[0] == '-';
  // `from_chars` refuses a leading '+', so the sign is taken off first and applied at the end:
  // "-05" is read as 5 and returned as -5.
  if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first non-digit without an error, so the end is compared too: "1x" is
  // refused, not read as 1.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

// The zone offset in seconds of what follows the seconds field.
int64_t zone_offset(std::string_view rest) {
  // Steps over the fraction to the sign: in ".5+09:00" it stops at index 2. A 'Z' or nothing there
  // means UTC, offset 0.
  size_t i = 0;
  while (i < rest.size() && ((rest[i] >= '0' && rest[i] <= '9') || rest[i] == '.')) ++i;
  if (i >= rest.size() || (rest[i] != '+' && rest[i] != '-')) return 0;
  int64_t sign = rest[i] == '+' ? 1 : -1;
  std::string_view after = rest.substr(i + 1);
  // "09:00" gives 9 * 3600 + 0 * 60 = 32400; the minutes start at index 3, after the colon.
  int64_t hours = after.size() >= 2 ? whole_number(after.substr(0, 2)).value_or(0) : 0;
  int64_t minutes = after.size() >= 5 ? whole_number(after.substr(3, 2)).value_or(0) : 0;
  return sign * (hours * 3600 + minutes * 60);
}

}  // namespace

std::string rclone_fs_of(std::string_view remote) { return std::string(remote) + ":"; }

std::string rclone_remote_path(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool is_remote_root(std::string_view remote_path) {
  // An empty path counts as the root too, since the search finds no other character in it.
  return remote_path.find_first_not_of("/\\") == std::string_view::npos;
}

int64_t parse_rclone_modtime(std::string_view text) {
  // 19 is the length of "2024-05-01T10:00:00", so the fixed positions below lie inside the text.
  if (text.size() < 19 || text[4] != '-' || text[10] != 'T') return 0;
  auto year = whole_number(text.substr(0, 4));
  auto month = whole_number(text.substr(5, 2));
  auto day = whole_number(text.substr(8, 2));
  auto hour = whole_number(text.substr(11, 2));
  auto minute = whole_number(text.substr(14, 2));
  auto second = whole_number(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return 0;
  // The fields are first taken as UTC, then the offset is subtracted: 10:00 at +09:00 is 36000 -
  // 32400 = 3600 seconds into the day, 01:00 UTC.
  int64_t seconds = days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  seconds -= zone_offset(text.substr(19));
  return seconds * 1000;
}

Result<std::vector<Json>> rclone_list_op(const std::string& fs, const std::string& remote, bool recurse) {
  Json params = {{"fs", fs}, {"remote", remote}, {"opt", {{"recurse", recurse}}}};
  auto reply = rclone_rc_call("operations/list", params);
  if (!reply) return reply.error();
  const Json& value = reply.value();
  std::vector<Json> items;
  if (value.is_object() && value.contains("list") && value["list"].is_array()) {
    for (const Json& item : value["list"]) items.push_back(item);
  }
  return items;
}

net::RemoteEntry rclone_remote_entry(const Json& item) {
  net::RemoteEntry entry;
  if (!item.is_object()) return entry;
  if (auto it = item.find("Name"); it != item.end() && it->is_string()) entry.name = it->get<std::string>();
  if (auto it = item.find("Size"); it != item.end()) {
    // The unsigned form is tried first so that sizes beyond the signed range keep their value. A
    // signed -1 keeps the default; cast, it would become 18446744073709551615.
    if (it->is_number_unsigned()) {
      entry.size = it->get<uint64_t>();
    } else if (it->is_number_integer() && it->get<int64_t>() > 0) {
      entry.size = static_cast<uint64_t>(it->get<int64_t>());
    }
  }
  if (auto it = item.find("ModTime"); it != item.end() && it->is_string()) {
    entry.modified = parse_rclone_modtime(it->get<std::string>());
  }
  if (auto it = item.find("IsDir"); it != item.end() && it->is_boolean()) entry.is_dir = it->get<bool>();
  return entry;
}

}  // namespace bm
