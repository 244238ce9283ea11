#pragma once
// The status of an svn working copy read from its own database
// (.svn/wc.db, read-only) and the working files, without the svn program.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/result.h"

namespace bm::vcs {

struct SvnStatusEntry {
  std::string path;  // relative to the working-copy root, '/'-separated
  std::string code;  // "A", "D", "M", "C", "U" or "I"
};

struct SvnWcStatus {
  std::filesystem::path root;
  std::string rel;  // the asked folder under the root; empty for the root
  std::string repos_path;
  int64_t revision = 0;
  std::vector<SvnStatusEntry> entries;
  // Paths whose kept row is normal, incomplete or base-deleted. Compared
  // exactly: on this platform "Docs" and "docs" are two folders.
  std::unordered_set<std::string> versioned;
};

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using WcDb = std::unique_ptr<sqlite3, SqliteClose>;

// root/.svn/wc.db opened read-only (never created), busy time-out 800 ms.
Result<WcDb> open_wc_db(const std::filesystem::path& root);

// The highest base revision; 0 on NULL or any database error.
int64_t svn_wc_revision(sqlite3* db);

// Nothing when no working copy holds the path, the path lies outside the
// root found, or the database cannot be opened or queried.
std::optional<SvnWcStatus> svn_wc_status(const std::string& path);

// A line beginning "C " or " C " (an svn update or merge conflict).
bool svn_output_has_conflict(std::string_view text);

std::map<std::string, std::string> parse_svn_props(std::string_view bytes);

std::optional<std::string> sha1_file_hex(const std::filesystem::path& path, bool normalize_eol);

bool match_ignore_pattern(std::string_view pattern, std::string_view name);

}  // namespace bm::vcs
