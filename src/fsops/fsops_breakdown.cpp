/*
 * Sums a folder tree into totals, categories, extensions, months and the largest files, and turns
 * the sums into JSON. dir_breakdown opens the starting folder and hands it to walk_tree, which
 * gives back one BreakdownVisitor per walking thread; each collects into members of its own, so no
 * lock is taken here. Afterwards the visitors are merged into the first, whose finish sorts and
 * shortens the lists. Each candidate for the largest files carries its place in the walk, so the
 * choice between equal sizes does not depend on how the folders were divided between threads.
 */
#include "fsops/fsops_breakdown.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"
#include "fsops/fsops_entry.h"
#include "fsops/fsops_walk.h"
#include "base/text_case.h"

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
// Must be at least the longest extension in the table: it sizes the array that exts_by_length
// indexes by length, and a longer name would land past its end.
constexpr size_t longest_known_ext = 5;

using ByLength = std::array<std::vector<std::pair<std::string_view, std::string_view>>,
                            longest_known_ext + 1>;

// The table regrouped by extension length, so a lookup compares only names
// of the same length.
const ByLength& exts_by_length() {
  // Built on first use; C++ runs the initialiser of a local static once even when several walking
  // threads arrive together.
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

// The table holds lower-case names and the comparison is exact, so JPG would be "other". The
// length check comes first because the length is the array index.
std::string_view ext_category(std::string_view lower_ext) {
  if (lower_ext.empty() || lower_ext.size() > longest_known_ext) return other_category;
  for (const auto& [ext, category] : exts_by_length()[lower_ext.size()]) {
    if (ext == lower_ext) return category;
  }
  return other_category;
}

namespace {

// Months counted from year 0: year * 12 + month - 1, for the UTC date of a
// day number since 1970 (H. Hinnant's civil_from_days, proleptic Gregorian).
int64_t month_number_of_day(int64_t days) {
  // Counts from 1 March of year 0, so that a leap day is the last day of its year. For day 0 of
  // 1970, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives month 1 of year
  // 1970 and the number 23640.
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return year * 12 + month - 1;
}

// Undoes the month count: 23640 / 12 is 1970 and 23640 % 12 + 1 is 1, so the text is 1970-01.
std::string month_text(int64_t month_number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld", static_cast<long long>(month_number / 12),
                static_cast<long long>(month_number % 12 + 1));
  return buf;
}

}  // namespace

std::string month_key(int64_t seconds) { return month_text(month_number_of_day(seconds / 86400)); }

namespace {

struct Tally {
  uint64_t count = 0;
  uint64_t size = 0;
  void add(uint64_t bytes) {
    ++count;
    size += bytes;
  }
  void add(const Tally& other) {
    count += other.count;
    size += other.size;
  }
};

constexpr size_t category_count = category_table.size() + 1;  // the last is "other"

// An unknown extension gets the index one past the table, which is the slot of "other" in
// categories_.
size_t category_index(std::string_view lower_ext) {
  std::string_view category = ext_category(lower_ext);
  for (size_t i = 0; i < category_table.size(); ++i) {
    if (category_table[i].category == category) return i;
  }
  return category_table.size();
}

std::string_view category_name(size_t index) {
  return index < category_table.size() ? category_table[index].category : other_category;
}

// A file that may be among the largest, with its place in a depth-first walk
// in enumeration order: of equal sizes, the one met first ranks ahead.
struct Candidate {
  std::string name;
  uint64_t size = 0;
  // The entry index at each level from the starting folder down. Vectors compare element by
  // element, so [1, 0], a file inside the second entry, comes before [2].
  std::vector<uint32_t> order;
};

bool ranks_before(const Candidate& a, const Candidate& b) {
  return a.size != b.size ? a.size > b.size : a.order < b.order;
}

// The tally of the folders one walking thread visits; the threads' tallies
// are merged at the end. Only regular files count; links are never followed.
class BreakdownVisitor {
 public:
  void visit(int fd, const WalkFolder& at, const FolderNames& names, std::vector<WalkFolder>& subfolders) {
    struct statx st;
    for (size_t i = 0; i < names.size(); ++i) {
      unsigned char kind = entry_kind(fd, names, i);
      if (kind == kind_dir) {
        total_dirs_ += 1;  // even when it turns out unreadable
        subfolders.push_back({join_path(at.path, names.name(i)), order_of(at, i)});
      } else if (kind == kind_regular && stat_entry(fd, names.c_name(i), st) && S_ISREG(st.stx_mode)) {
        // Reached only when a fresh stat still says regular file; an entry that vanished or
        // changed since the listing is left out of the sums.
        account(names.name(i), st, at, i);
      }
    }
  }

  // Sums add up in any order, and the largest files go through the same ranking again, so the
  // merge order does not show. Candidates are moved out, so `other` is spent afterwards.
  void merge(BreakdownVisitor& other) {
    total_size_ += other.total_size_;
    total_files_ += other.total_files_;
    total_dirs_ += other.total_dirs_;
    for (size_t i = 0; i < category_count; ++i) categories_[i].add(other.categories_[i]);
    for (auto& [ext, t] : other.exts_) exts_[ext].add(t);
    for (auto& [month, t] : other.months_) months_[month].add(t);
    for (auto& c : other.largest_) keep_if_large(std::move(c));
  }

  DirBreakdown finish() {
    DirBreakdown out;
    out.total_size = total_size_;
    out.total_files = total_files_;
    out.total_dirs = total_dirs_;
    for (size_t i = 0; i < category_count; ++i) {
      if (categories_[i].count) {
        out.categories.push_back({std::string(category_name(i)), categories_[i].count, categories_[i].size});
      }
    }
    // Stable, so categories of equal size keep the order of the table, with "other" last.
    std::stable_sort(out.categories.begin(), out.categories.end(),
                     [](const auto& a, const auto& b) { return a.size > b.size; });
    for (auto& [ext, t] : exts_) out.top_exts.push_back({ext, t.count, t.size});
    std::sort(out.top_exts.begin(), out.top_exts.end(), [](const auto& a, const auto& b) {
      return a.size != b.size ? a.size > b.size : a.count > b.count;
    });
    if (out.top_exts.size() > top_exts_kept) out.top_exts.resize(top_exts_kept);
    for (auto& [month, t] : months_) {
      out.activity.push_back({month_text(month), t.count, t.size});
    }
    std::sort(out.activity.begin(), out.activity.end(),
              [](const auto& a, const auto& b) { return a.month < b.month; });
    for (auto& c : largest_) out.largest.push_back({encode_path(c.name), c.size});
    return out;
  }

 private:
  static std::vector<uint32_t> order_of(const WalkFolder& at, size_t index) {
    std::vector<uint32_t> order;
    order.reserve(at.order.size() + 1);
    order = at.order;
    order.push_back(static_cast<uint32_t>(index));
    return order;
  }

  void account(std::string_view raw_name, const struct statx& st, const WalkFolder& at, size_t index) {
    uint64_t size = st.stx_size;
    total_size_ += size;
    total_files_ += 1;
    std::string ext = lower_ascii(encode_path(name_ext(raw_name)));
    categories_[category_index(ext)].add(size);
    // Files with no extension or a longer one still count in their category, which is "other" for
    // them, but get no row here.
    if (!ext.empty() && ext.size() <= ext_max_bytes) exts_[ext].add(size);
    bool dated = st.stx_mtime.tv_sec >= 0 && st.stx_mtime.tv_nsec < 1'000'000'000;  // not before 1970
    if (dated) months_[month_number_of_day(st.stx_mtime.tv_sec / 86400)].add(size);
    // Spares the copies of name and order for a file that cannot enter. An equal size goes on, as
    // an earlier place may still win.
    if (largest_.size() == largest_kept && size < largest_.back().size) return;
    keep_if_large(Candidate{std::string(raw_name), size, order_of(at, index)});
  }

  // Kept sorted, at most eight; a full list admits only a file that ranks
  // ahead of its last one.
  void keep_if_large(Candidate c) {
    if (largest_.size() == largest_kept && !ranks_before(c, largest_.back())) return;
    // The first kept file that the new one beats marks its place; with none, it is appended. In a
    // full list of sizes 90, 80 and so on down to 20, a 55 goes in before 50 and the 20 drops out.
    auto at = std::find_if(largest_.begin(), largest_.end(),
                           [&](const Candidate& kept) { return ranks_before(c, kept); });
    largest_.insert(at, std::move(c));
    if (largest_.size() > largest_kept) largest_.pop_back();
  }

  uint64_t total_size_ = 0;
  uint64_t total_files_ = 0;
  uint64_t total_dirs_ = 0;
  std::array<Tally, category_count> categories_{};
  std::unordered_map<std::string, Tally> exts_;
  std::map<int64_t, Tally> months_;  // by month number
  std::vector<Candidate> largest_;
};

}  // namespace

DirBreakdown dir_breakdown(const std::string& path) {
  BreakdownVisitor none;
  if (has_nul(path)) return none.finish();
  UniqueFd start = open_folder(path.c_str(), true);
  if (!start.valid()) return none.finish();
  std::vector<BreakdownVisitor> visitors = walk_tree<BreakdownVisitor>(start.get(), path);
  // Relies on walk_tree returning at least one visitor; the first one collects the rest.
  for (size_t i = 1; i < visitors.size(); ++i) visitors[0].merge(visitors[i]);
  return visitors[0].finish();
}

namespace {

// The lists built here differ only in the name and value of their first field, for example {"key":
// "image", "count": 2, "size": 300}.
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
