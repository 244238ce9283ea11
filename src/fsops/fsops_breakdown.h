#pragma once
// One walk over a folder tree that sums what the information pane charts:
// totals, bytes per file category and extension, the largest files and a
// histogram of modification months.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace bm::fsops {

struct CategoryStat {
  std::string key;
  uint64_t count = 0;
  uint64_t size = 0;
};
struct ExtStat {
  std::string ext;
  uint64_t count = 0;
  uint64_t size = 0;
};
struct LargeFile {
  std::string name;
  uint64_t size = 0;
};
struct MonthStat {
  std::string month;  // YYYY-MM
  uint64_t count = 0;
  uint64_t size = 0;
};

struct DirBreakdown {
  uint64_t total_size = 0;
  uint64_t total_files = 0;
  uint64_t total_dirs = 0;  // below the starting folder, unreadable ones too
  std::vector<CategoryStat> categories;
  std::vector<ExtStat> top_exts;
  std::vector<LargeFile> largest;
  std::vector<MonthStat> activity;
};

inline constexpr size_t largest_kept = 8;
inline constexpr size_t top_exts_kept = 10;
inline constexpr size_t ext_max_bytes = 16;

// "image", "video", ... or "other", from a lower-cased extension.
std::string_view ext_category(std::string_view lower_ext);

// "YYYY-MM" of a time in seconds since 1970 (UTC).
std::string month_key(int64_t seconds);

// Counts regular files only and never follows a link; what cannot be read
// is left out, so there is no error.
DirBreakdown dir_breakdown(const std::string& path);
bm::Json breakdown_to_json(const DirBreakdown& breakdown);

}  // namespace bm::fsops
