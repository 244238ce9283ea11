/*
 * Turns a folder of Windows shortcuts into a list of file records, newest first. Each ".lnk" file
 * is read whole and parsed for its target, and shortcuts whose targets differ only in letter case
 * are merged before entry_of makes a record of each or drops it. A shortcut that cannot be read,
 * parsed or resolved is skipped without a word, so an error comes back only when the folder cannot
 * be opened or APPDATA is unusable. The command at the end passes that error on or returns the
 * list as JSON.
 */
#include "fsops/recent.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "base/utf8.h"
#include "base/text_case.h"
#include "base/text_encoding.h"
#include "base/path_codec.h"
#include "fsops/recent_shell_link.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

struct RecentItem {
  std::string target;
  // Milliseconds, taken from the shortcut file and not from its target; 0 when that time could not
  // be read.
  int64_t used = 0;
  // This and the size are what the link recorded about its target. They are used for network
  // targets only, as local ones are looked up on disk.
  uint32_t file_attributes = 0;
  uint32_t file_size = 0;
};

bool is_shortcut_name(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".lnk";
}

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

int64_t modified_ms(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return unix_ms(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

// The record of one target; nullopt when it is to be left out.
std::optional<FileEntry> entry_of(const RecentItem& item) {
  FileEntry e;
  // Trailing backslashes would leave an empty last part: "C:\Docs\" becomes "C:\Docs" with the
  // name "Docs". A target made only of backslashes ends up empty and is left out.
  std::string path = item.target;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  size_t slash = path.rfind('\\');
  e.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (e.name.empty()) return std::nullopt;
  if (path.rfind("\\\\", 0) == 0) {  // a network path: the network is not touched
    e.is_dir = item.file_attributes & kLinkDirectoryAttribute;
    e.size = item.file_size;
  } else {
    // A local target must still exist to be listed. lstat does not follow links, so a link is
    // described by its own mode and size.
    struct stat st;
    if (::lstat(decode_path(path).c_str(), &st) != 0) return std::nullopt;
    e.is_dir = mode_is_dir(st.st_mode);
    e.size = e.is_dir ? 0 : static_cast<uint64_t>(st.st_size);
    e.readonly = mode_readonly(st.st_mode);
  }
  e.path = path;
  e.hidden = e.name.front() == '.';  // this platform's hidden marker
  // The time of use stands in for the target's own modification time; the final sort relies on it.
  e.modified = item.used;
  if (!e.is_dir) e.ext = std::string(name_ext(e.name));
  return e;
}

}  // namespace

Result<std::vector<FileEntry>> recent_files_in(const std::string& recent_dir) {
  DIR* dir = ::opendir(recent_dir.c_str());
  if (dir == nullptr) return Error::msg("최근 항목 폴더를 열 수 없습니다: " + os_error_text(errno));
  std::string base_text = path_text(recent_dir);
  std::vector<RecentItem> items;
  // Maps a lower-cased target to its index in `items`. An index stays right when the vector grows,
  // where a pointer would not.
  std::unordered_map<std::string, size_t> by_key;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // The lossy text serves the extension test alone; the path is built from the raw name, so a
    // name that is not UTF-8 can still be opened.
    if (!is_shortcut_name(utf8_lossy(name))) continue;
    std::string path = join_path(recent_dir, name);
    int64_t used = modified_ms(path);
    auto bytes = read_whole(path);
    if (!bytes) continue;
    auto link = parse_shell_link(*bytes);
    if (!link) continue;
    auto target = shell_link_target(*link, base_text, '\\');
    if (!target) continue;
    std::string key = lower_full(*target);
    // items.size() is the index the new item is about to get, so the push must follow at once. For
    // a repeated target the first spelling, attributes and size stay and the later time wins: uses
    // at 100 and 250 give one item at 250.
    auto [it, added] = by_key.emplace(key, items.size());
    if (added) items.push_back({*target, used, link->file_attributes, link->file_size});
    else items[it->second].used = std::max(items[it->second].used, used);
  }
  ::closedir(dir);
  std::vector<FileEntry> entries;
  for (const auto& item : items) {
    if (auto e = entry_of(item)) entries.push_back(std::move(*e));
  }
  // Sorting comes before the cut so that the newest entries survive it; equal times keep the order
  // in which the folder gave them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; });
  if (entries.size() > kRecentLimit) entries.resize(kRecentLimit);
  return entries;
}

Result<std::vector<FileEntry>> recent_files() {
  const char* app_data = std::getenv("APPDATA");
  if (app_data == nullptr || !is_valid_utf8(app_data)) return Error::msg("APPDATA 환경 변수가 없습니다");
  std::string recent = join_path(join_path(join_path(app_data, "Microsoft"), "Windows"), "Recent");
  return recent_files_in(recent);
}

}  // namespace bm::fsops

namespace bm {
namespace {

Reply recent_files_body(CommandContext&, const Args&) {
  auto entries = fsops::recent_files();
  if (!entries.ok()) return Reply::fail(entries.error());
  return Reply::ok_json_text(fsops::entries_json_text(entries.value()));
}

}  // namespace

void register_recent_commands(ModuleSetup& table) { table.add("recent_files", recent_files_body); }

}  // namespace bm
