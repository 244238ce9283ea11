#include "fsops/fsops_breakdown.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "fsops/fsops_entry.h"
#include "fsops/fsops_walk.h"
#include "shell/os_error.h"

namespace bm::fsops {

namespace {

struct CategoryNames {
  std::string_view category;
  std::initializer_list<std::string_view> exts;
};

// Extensions per category; none is longer than five characters.
const std::array<CategoryNames, 7> category_table = {{
    {"image", {"avif", "bmp", "gif", "heic", "ico", "jpeg", "jpg", "png", "psd", "raw", "svg", "tif",
               "tiff", "webp"}},
    {"video", {"avi", "flv", "m4v", "mkv", "mov", "mp4", "mpeg", "mpg", "webm", "wmv"}},
    {"audio", {"aac", "flac", "m4a", "mid", "mp3", "ogg", "opus", "wav", "wma"}},
    {"document", {"csv", "doc", "docx", "epub", "hwp", "md", "odp", "ods", "odt", "pdf", "ppt", "pptx",
                  "rtf", "txt", "xls", "xlsx"}},
    {"code", {"bat", "c", "cpp", "cs", "css", "dart", "go", "h", "hpp", "html", "java", "js", "json",
              "jsx", "kt", "lua", "php", "ps1", "py", "rb", "rs", "scss", "sh", "sql", "swift", "toml",
              "ts", "tsx", "vue", "xml", "yaml", "yml"}},
    {"archive", {"7z", "bz2", "cab", "gz", "iso", "rar", "tar", "xz", "zip"}},
    {"executable", {"apk", "app", "com", "deb", "dll", "exe", "msi", "rpm", "sys"}},
}};
constexpr std::string_view other_category = "other";
constexpr size_t longest_known_ext = 5;

using ByLength = std::array<std::vector<std::pair<std::string_view, std::string_view>>,
                            longest_known_ext + 1>;

// The table regrouped by extension length, so a lookup compares only names
// of the same length.
const ByLength& exts_by_length() {
  static const ByLength table = [] {
    ByLength t;
    for (const auto& row : category_table) {
      for (auto ext : row.exts) t[ext.size()].emplace_back(ext, row.category);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string_view ext_category(std::string_view lower_ext) {
  if (lower_ext.empty() || lower_ext.size() > longest_known_ext) return other_category;
  for (const auto& [ext, category] : exts_by_length()[lower_ext.size()]) {
    if (ext == lower_ext) return category;
  }
  return other_category;
}

std::string month_key(int64_t seconds) {
  // Days to the proleptic Gregorian date (H. Hinnant's civil_from_days).
  int64_t z = seconds / 86400 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month));
  return buf;
}

namespace {

struct Tally {
  uint64_t count = 0;
  uint64_t size = 0;
  void add(uint64_t bytes) {
    ++count;
    size += bytes;
  }
};

struct CountedFile {
  std::string name;  // raw bytes
  uint64_t size = 0;
  bool has_month = false;
  int64_t seconds = 0;
};

// A folder's entries worth visiting, in enumeration order: its files with
// their metadata and its subfolders.
struct FolderItem {
  bool is_dir = false;
  CountedFile file;  // name only, for a folder
};

class Breakdown {
 public:
  void account(const CountedFile& file) {
    result_.total_size += file.size;
    result_.total_files += 1;
    std::string name = lossy_utf8(file.name);
    std::string ext = lower_ascii(breakdown_ext(name));
    categories_[std::string(ext_category(ext))].add(file.size);
    if (!ext.empty() && ext.size() <= ext_max_bytes) exts_[ext].add(file.size);
    if (file.has_month) months_[month_key(file.seconds)].add(file.size);
    keep_if_large(std::move(name), file.size);
  }
  void count_folder() { result_.total_dirs += 1; }

  DirBreakdown finish() {
    for (const auto& row : category_table) add_category(row.category);
    add_category(other_category);
    std::stable_sort(result_.categories.begin(), result_.categories.end(),
                     [](const auto& a, const auto& b) { return a.size > b.size; });
    for (auto& [ext, t] : exts_) result_.top_exts.push_back({ext, t.count, t.size});
    std::sort(result_.top_exts.begin(), result_.top_exts.end(), [](const auto& a, const auto& b) {
      return a.size != b.size ? a.size > b.size : a.count > b.count;
    });
    if (result_.top_exts.size() > top_exts_kept) result_.top_exts.resize(top_exts_kept);
    for (auto& [month, t] : months_) result_.activity.push_back({month, t.count, t.size});
    return std::move(result_);
  }

 private:
  static std::string_view breakdown_ext(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
  }
  static std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }

  // Kept sorted by size, largest first; of equal sizes the one met first
  // stays ahead, and a full list admits only a strictly larger file.
  void keep_if_large(std::string name, uint64_t size) {
    auto& list = result_.largest;
    if (list.size() == largest_kept && size <= list.back().size) return;
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& f) { return f.size < size; });
    list.insert(at, LargeFile{std::move(name), size});
    if (list.size() > largest_kept) list.pop_back();
  }

  void add_category(std::string_view key) {
    auto it = categories_.find(std::string(key));
    if (it != categories_.end()) {
      result_.categories.push_back({it->first, it->second.count, it->second.size});
    }
  }

  DirBreakdown result_;
  std::unordered_map<std::string, Tally> categories_;
  std::unordered_map<std::string, Tally> exts_;
  std::map<std::string, Tally> months_;  // byte order of YYYY-MM is time order
};

// Files (with metadata) and subfolders of one open folder; links, other
// kinds and unreadable entries are left out.
std::vector<FolderItem> folder_items(int fd, FolderReader& reader, FolderNames& names) {
  names.clear();
  reader.read_all(fd, names);
  std::vector<FolderItem> items;
  items.reserve(names.size());
  struct statx st;
  for (size_t i = 0; i < names.size(); ++i) {
    unsigned char kind = entry_kind(fd, names, i);
    if (kind == kind_dir) {
      FolderItem item;
      item.is_dir = true;
      item.file.name = names.name(i);
      items.push_back(std::move(item));
    } else if (kind == kind_regular && stat_entry(fd, names.c_name(i), st) && S_ISREG(st.stx_mode)) {
      FolderItem item;
      item.file.name = names.name(i);
      item.file.size = st.stx_size;
      bool valid_time = st.stx_mtime.tv_sec >= 0 && st.stx_mtime.tv_nsec < 1'000'000'000;
      item.file.has_month = valid_time;
      item.file.seconds = st.stx_mtime.tv_sec;
      items.push_back(std::move(item));
    }
  }
  return items;
}

// One folder being walked: its handle (to open subfolders through it) and
// the items not yet visited.
struct Frame {
  UniqueFd fd;
  std::vector<FolderItem> items;
  size_t next = 0;
};

}  // namespace

DirBreakdown dir_breakdown(const std::string& path) {
  Breakdown tally;
  if (has_nul(path)) return tally.finish();
  UniqueFd start = open_folder(path.c_str(), true);
  if (!start.valid()) return tally.finish();

  FolderReader reader(64 * 1024);
  FolderNames names;
  std::vector<Frame> stack;
  std::vector<FolderItem> first = folder_items(start.get(), reader, names);
  stack.push_back(Frame{std::move(start), std::move(first), 0});
  // Depth first, each subfolder walked whole before its parent's next entry.
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.items.size()) {
      stack.pop_back();
      continue;
    }
    FolderItem& item = top.items[top.next++];
    if (!item.is_dir) {
      tally.account(item.file);
      continue;
    }
    tally.count_folder();
    UniqueFd sub = open_subfolder(top.fd.get(), item.file.name.c_str());
    if (!sub.valid()) continue;
    std::vector<FolderItem> items = folder_items(sub.get(), reader, names);
    stack.push_back(Frame{std::move(sub), std::move(items), 0});
  }
  return tally.finish();
}

namespace {

template <class Stat, class KeyOf>
bm::Json stats_json(const std::vector<Stat>& stats, const char* key_name, KeyOf key_of) {
  bm::Json list = bm::Json::array();
  for (const auto& s : stats) {
    bm::Json j = bm::Json::object();
    j[key_name] = key_of(s);
    j["count"] = s.count;
    j["size"] = s.size;
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace

bm::Json breakdown_to_json(const DirBreakdown& b) {
  bm::Json j = bm::Json::object();
  j["totalSize"] = b.total_size;
  j["totalFiles"] = b.total_files;
  j["totalDirs"] = b.total_dirs;
  j["categories"] = stats_json(b.categories, "key", [](const auto& s) { return s.key; });
  j["topExts"] = stats_json(b.top_exts, "ext", [](const auto& s) { return s.ext; });
  bm::Json largest = bm::Json::array();
  for (const auto& f : b.largest) largest.push_back({{"name", f.name}, {"size", f.size}});
  j["largest"] = std::move(largest);
  j["activity"] = stats_json(b.activity, "month", [](const auto& s) { return s.month; });
  return j;
}

}  // namespace bm::fsops
