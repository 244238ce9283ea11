// svn status from .svn/wc.db: the node layers, the conflict markers, then
// the disk (size and time first, content hash only when they do not settle it).
#include "vcs/svn_wc.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <unordered_map>

#include "base/utf8.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"
#include "vcs/vcsops_text.h"

namespace bm::vcs {

namespace fs = std::filesystem;

namespace {

// Limits how many unchanged-looking nodes are compared with the disk. Direct children of the asked
// folder are compared even beyond it.
constexpr size_t kMaxDiskChecks = 20000;
// Total file bytes that one status may hash, 256 MiB.
constexpr uint64_t kMaxHashedBytes = 268435456;
// Folders beyond this count, taken shallowest first, are not listed for unversioned items.
constexpr size_t kMaxWalkedFolders = 3000;
constexpr size_t kHashChunk = 262144;

// Split by words() at white space, so a pattern in this list cannot contain a blank.
const char kDefaultGlobalIgnores[] =
    "*.o *.lo *.la *.al .libs *.so *.so.[0-9]* *.a *.pyc *.pyo __pycache__ *.rej *~ #*# .#* .*.swp "
    ".DS_Store [Tt]humbs.db";

// One row of the nodes table. Depth 0 is the checked-out layer and higher depths are local changes
// on top of it; the optional fields keep a NULL column apart from an empty or zero value.
struct WcNode {
  int64_t op_depth = 0;
  std::string presence;
  std::string kind;
  std::optional<int64_t> translated_size;
  std::optional<int64_t> last_mod_time;
  std::optional<std::string> checksum;
  std::optional<std::string> properties;
};

// Finalizes on every way out of a reader. sqlite3_finalize accepts null, so a failed prepare needs
// no special case.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::string column_text(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) != SQLITE_TEXT) return {};
  // The text is fetched before its byte count, since fetching may convert the value and change its
  // length. The count also keeps embedded NUL bytes.
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i)));
}

std::optional<int64_t> column_int(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(s, i);
}

std::optional<std::string> column_blob(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) != SQLITE_BLOB) return std::nullopt;
  auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i)));
}

// Decides which paths count as versioned. A "base-deleted" path is included, so a file scheduled
// for deletion but still on disk is not also listed as unversioned.
bool is_live_presence(std::string_view presence) {
  return presence == "normal" || presence == "incomplete" || presence == "base-deleted";
}

size_t depth_of(const std::string& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '/')); }

// Length of the UTF-8 character judged by its lead byte. A stray continuation byte counts as 1,
// and the result is cut to the bytes left, so words() moves forward without passing the end.
size_t sequence_length_at(std::string_view text, size_t pos) {
  auto c = static_cast<unsigned char>(text[pos]);
  size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, text.size() - pos);
}

// Words separated by Unicode white space.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (size_t pos = 0; pos < text.size();) {
    size_t n = sequence_length_at(text, pos);
    std::string_view piece = text.substr(pos, n);
    if (trim_space(piece).empty()) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.append(piece);
    }
    pos += n;
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

// Time in whole microseconds, the unit compared with last_mod_time: 5 s and 1999 ns give 5000001.
// The wide type prevents overflow before the range check; a time without a value sends the file on
// to the content check.
std::optional<int64_t> disk_time_us(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  __int128 us = static_cast<__int128>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
  if (us > INT64_MAX) return std::nullopt;
  return static_cast<int64_t>(us);
}

// Reads the database into maps, then compares them with the disk. read_database must succeed
// before finish is called, because finish works purely from those maps and the file system.
class StatusReader {
 public:
  StatusReader(fs::path root, std::string rel) : root_(std::move(root)), rel_(std::move(rel)) {
    // The closing slash keeps "src2/a" out of "src"; at the working copy root the prefix is empty
    // and fits every path.
    prefix_ = rel_.empty() ? std::string() : rel_ + "/";
  }

  bool read_database() {
    auto db = open_wc_db(root_);
    if (!db.ok()) return false;
    if (!read_nodes(db.value().get())) return false;
    // Its result is not checked: when this table cannot be read, the status is still built,
    // without conflicts and local properties.
    read_actual(db.value().get());
    return true;
  }

  SvnWcStatus finish() {
    SvnWcStatus status;
    status.root = root_;
    status.rel = rel_;
    status.repos_path = repos_path_;
    status.revision = revision_;
    for (auto& [path, node] : nodes_) {
      if (is_live_presence(node.presence)) status.versioned.insert(path);
    }
    // Must be set before the unversioned pass, which looks names up through it. It points into the
    // local status and is meant for use during this call only.
    versioned_ = &status.versioned;
    add_versioned_entries(status.entries);
    add_unversioned_entries(status.entries);
    return status;
  }

 private:
  bool read_nodes(sqlite3* db) {
    Statement q;
    if (sqlite3_prepare_v2(db,
                           "SELECT local_relpath, op_depth, presence, kind, translated_size, last_mod_time, "
                           "checksum, properties, repos_path, revision FROM nodes",
                           -1, &q.stmt, nullptr) != SQLITE_OK) {
      return false;
    }
    while (sqlite3_step(q.stmt) == SQLITE_ROW) {
      std::string relpath = column_text(q.stmt, 0);
      WcNode node;
      node.op_depth = column_int(q.stmt, 1).value_or(0);
      // The root's checked-out row supplies the repository path and revision shown for the whole
      // working copy.
      if (relpath.empty() && node.op_depth == 0) {
        repos_path_ = column_text(q.stmt, 8);
        revision_ = column_int(q.stmt, 9).value_or(0);
      }
      node.presence = column_text(q.stmt, 2);
      node.kind = column_text(q.stmt, 3);
      node.translated_size = column_int(q.stmt, 4);
      node.last_mod_time = column_int(q.stmt, 5);
      // Assigned only for a text value, so a NULL checksum stays absent rather than becoming an
      // empty string.
      if (sqlite3_column_type(q.stmt, 6) == SQLITE_TEXT) node.checksum = column_text(q.stmt, 6);
      node.properties = column_blob(q.stmt, 7);
      auto it = nodes_.find(relpath);
      if (it == nodes_.end()) {
        nodes_.emplace(std::move(relpath), std::move(node));
      } else if (node.op_depth > it->second.op_depth) {
        it->second = std::move(node);
      }
    }
    return true;
  }

  void read_actual(sqlite3* db) {
    Statement q;
    if (sqlite3_prepare_v2(db,
                           "SELECT local_relpath, (conflict_data IS NOT NULL OR tree_conflict_data IS NOT NULL "
                           "OR conflict_old IS NOT NULL OR conflict_new IS NOT NULL OR conflict_working IS NOT "
                           "NULL OR prop_reject IS NOT NULL), properties FROM actual_node",
                           -1, &q.stmt, nullptr) != SQLITE_OK) {
      return;
    }
    while (sqlite3_step(q.stmt) == SQLITE_ROW) {
      std::string relpath = column_text(q.stmt, 0);
      auto conflicted = column_int(q.stmt, 1);
      if (conflicted && *conflicted != 0) conflicts_.insert(relpath);
      if (auto props = column_blob(q.stmt, 2)) local_props_[relpath] = std::move(*props);
    }
  }

  // True for paths strictly below the asked folder; the folder itself does not qualify.
  bool under_prefix(const std::string& path) const {
    return path.size() > prefix_.size() && path.compare(0, prefix_.size(), prefix_) == 0;
  }

  // Lists the nodes below the asked folder, or with folders_only the folders to walk, including
  // the asked one. The result points into nodes_, which must not change while it is in use.
  std::vector<std::pair<const std::string*, const WcNode*>> by_depth(bool folders_only) const {
    std::vector<std::pair<const std::string*, const WcNode*>> out;
    for (auto& [path, node] : nodes_) {
      if (folders_only) {
        bool walkable = node.kind == "dir" && (node.presence == "normal" || node.presence == "incomplete");
        if (walkable && (path == rel_ || under_prefix(path))) out.emplace_back(&path, &node);
      } else if (under_prefix(path)) {
        out.emplace_back(&path, &node);
      }
    }
    // Shallow paths come first, so the limits on disk checks and walked folders are spent near the
    // asked folder before deeper levels.
    std::stable_sort(out.begin(), out.end(),
                     [](auto& a, auto& b) { return depth_of(*a.first) < depth_of(*b.first); });
    return out;
  }

  void add_versioned_entries(std::vector<SvnStatusEntry>& entries) {
    size_t disk_checks = 0;
    for (auto [path, node] : by_depth(false)) {
      std::optional<std::string> code;
      // With prefix "src/", "src/a.c" has no further slash and is a direct child, while
      // "src/lib/a.c" is nested.
      bool nested = path->find('/', prefix_.size()) != std::string::npos;
      // The order of the cases matters: a conflict outranks a scheduled add or delete, and only
      // nodes of the checked-out layer are compared with the disk.
      if (conflicts_.count(*path)) {
        code = "C";
      } else if (node->op_depth > 0) {
        if (node->presence == "normal" || node->presence == "incomplete") code = "A";
        else if (node->presence == "base-deleted") code = "D";
      } else if (node->presence == "normal") {
        // Past the limit only nested nodes are skipped, so each direct child still gets its own
        // check.
        if (nested && disk_checks >= kMaxDiskChecks) continue;
        ++disk_checks;
        code = modification_code(*path, *node);
      }
      if (code) entries.push_back({*path, *code});
    }
  }

  // Goes from cheap to costly: existence, type, size, time, and the content last. No code means
  // unchanged.
  std::optional<std::string> modification_code(const std::string& path, const WcNode& node) {
    fs::path disk = join_repo_path(root_, path);
    struct stat st;
    if (::stat(disk.c_str(), &st) != 0) return "D";
    bool is_dir = S_ISDIR(st.st_mode);
    // A versioned folder is fine as long as a folder is there; a file in its place, or a folder in
    // place of a file, is a modification.
    if (node.kind == "dir") return is_dir ? std::nullopt : std::optional<std::string>("M");
    if (is_dir) return "M";
    // A different size settles the matter without reading the file. Equal size and equal time
    // settle it the other way; equal size with another time needs the hash.
    if (node.translated_size && *node.translated_size != st.st_size) return "M";
    auto disk_time = disk_time_us(st);
    if (node.translated_size && node.last_mod_time && disk_time && *disk_time == *node.last_mod_time) {
      return std::nullopt;
    }
    return content_code(disk, node, static_cast<uint64_t>(st.st_size));
  }

  std::optional<std::string> content_code(const fs::path& disk, const WcNode& node, uint64_t size) {
    auto props = node.properties ? parse_svn_props(*node.properties) : std::map<std::string, std::string>{};
    // Expanded keywords make the text on disk differ from the stored content, so its hash proves
    // nothing and no change is reported.
    if (props.count("svn:keywords")) return std::nullopt;
    // Once the budget would be exceeded the file is reported as modified without being read: after
    // 200 MiB hashed, a file of 100 MiB gets "M".
    if (hashed_bytes_ + size > kMaxHashedBytes) return "M";
    const std::string kSha1 = "$sha1$";
    if (!node.checksum || node.checksum->size() <= kSha1.size() || node.checksum->compare(0, 6, kSha1) != 0) {
      return "M";
    }
    // With svn:eol-style the file may have native line ends on disk, so they are turned into LF
    // before hashing to compare with the stored form.
    auto hash = sha1_file_hex(disk, props.count("svn:eol-style") > 0);
    // Charged even when the read failed, so unreadable files use up the budget too.
    hashed_bytes_ += size;
    if (!hash) return "M";
    if (*hash == node.checksum->substr(kSha1.size())) return std::nullopt;
    return "M";
  }

  std::vector<std::string> patterns_of(const std::string& folder, const WcNode& node) const {
    std::vector<std::string> patterns = words(kDefaultGlobalIgnores);
    const std::string* blob = nullptr;
    auto local = local_props_.find(folder);
    // Local properties replace the node's own set as a whole; the two are not merged.
    if (local != local_props_.end()) blob = &local->second;
    else if (node.properties) blob = &*node.properties;
    if (blob != nullptr) {
      auto props = parse_svn_props(*blob);
      for (const char* name : {"svn:ignore", "svn:global-ignores"}) {
        auto it = props.find(name);
        if (it == props.end()) continue;
        for (auto& w : words(it->second)) patterns.push_back(std::move(w));
      }
    }
    return patterns;
  }

  void add_unversioned_entries(std::vector<SvnStatusEntry>& entries) {
    auto folders = by_depth(true);
    if (folders.size() > kMaxWalkedFolders) folders.resize(kMaxWalkedFolders);
    for (auto [folder, node] : folders) {
      DIR* dir = ::opendir(join_repo_path(root_, *folder).c_str());
      if (dir == nullptr) continue;
      auto patterns = patterns_of(*folder, *node);
      while (dirent* item = ::readdir(dir)) {
        std::string_view raw(item->d_name);
        if (raw == "." || raw == "..") continue;
        std::string name(raw);  // bytes: replies encode names, tools take them as they are
        if (equals_ignore_ascii_case(name, ".svn")) continue;
        std::string child = folder->empty() ? name : *folder + "/" + name;
        // Reached for names the database knows as live, including scheduled deletions, which the
        // versioned pass has already judged.
        if (versioned_->count(child)) continue;
        bool ignored = std::any_of(patterns.begin(), patterns.end(),
                                   [&](const std::string& p) { return match_ignore_pattern(p, name); });
        if (ignored) {
          // Ignored items count only directly in the asked folder. The caller files an entry under
          // its first component, so one from deeper down would mark the whole subfolder as
          // ignored.
          if (*folder == rel_) entries.push_back({child, "I"});
        } else {
          entries.push_back({child, "U"});
        }
      }
      ::closedir(dir);
    }
  }

  fs::path root_;
  std::string rel_;
  std::string prefix_;
  std::string repos_path_;
  int64_t revision_ = 0;
  std::unordered_map<std::string, WcNode> nodes_;
  std::unordered_set<std::string> conflicts_;
  std::unordered_map<std::string, std::string> local_props_;
  const std::unordered_set<std::string>* versioned_ = nullptr;
  uint64_t hashed_bytes_ = 0;
};

// The asked folder relative to the root, or nothing when it lies elsewhere.
std::optional<std::string> relative_to_root(const fs::path& root, const std::string& path) {
  std::string r = normalise_slashes(root.string());
  std::string p = normalise_slashes(path);
  // An empty string means the root itself, which callers must tell apart from nothing, the answer
  // for a folder elsewhere.
  if (equals_ignore_ascii_case(r, p)) return std::string();
  std::string prefix = r + "/";
  if (p.size() > prefix.size() && starts_with_ignore_ascii_case(p, prefix)) return p.substr(prefix.size());
  return std::nullopt;
}

}  // namespace

Result<WcDb> open_wc_db(const fs::path& root) {
  sqlite3* raw = nullptr;
  fs::path file = root / ".svn" / "wc.db";
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before rc is looked at, because SQLite can hand back a handle even when opening fails,
  // and that handle must be closed too.
  WcDb db(raw);
  if (rc != SQLITE_OK) {
    std::string text = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return Error::msg(text);
  }
  // Waits up to 800 ms for a lock held by another process before a query gives up as busy.
  sqlite3_busy_timeout(raw, 800);
  return db;
}

int64_t svn_wc_revision(sqlite3* db) {
  Statement q;
  if (sqlite3_prepare_v2(db, "SELECT MAX(revision) FROM nodes WHERE op_depth = 0", -1, &q.stmt, nullptr) !=
      SQLITE_OK) {
    return 0;
  }
  // MAX over no rows still returns one row holding NULL, which column_int turns into nothing and
  // then 0.
  if (sqlite3_step(q.stmt) != SQLITE_ROW) return 0;
  return column_int(q.stmt, 0).value_or(0);
}

std::optional<SvnWcStatus> svn_wc_status(const std::string& path) {
  auto root = find_svn_root(normalise_slashes(path).empty() ? "/" : normalise_slashes(path));
  if (!root) return std::nullopt;
  auto rel = relative_to_root(*root, path);
  if (!rel) return std::nullopt;
  StatusReader reader(*root, *rel);
  // An unreadable database gives no status at all, rather than one that looks unchanged.
  if (!reader.read_database()) return std::nullopt;
  return reader.finish();
}

bool svn_output_has_conflict(std::string_view text) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Looks at the first columns of svn's output: "C    a.txt" and " C   lib" count, while "U
    // C.txt" does not.
    if (line.substr(0, 2) == "C " || line.substr(0, 3) == " C ") return true;
    pos = end + 1;
  }
  return false;
}

// Reads svn's stored property list, where an atom is either a bare word or a length, a blank and
// that many bytes. "(svn:ignore 4 *.o\n)", with \n as one line feed, gives svn:ignore the value
// "*.o\n".
std::map<std::string, std::string> parse_svn_props(std::string_view bytes) {
  auto separator = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '(' || c == ')';
  };
  std::vector<std::string> atoms;
  size_t i = 0;
  while (i < bytes.size()) {
    if (separator(bytes[i])) {
      ++i;
      continue;
    }
    size_t digits_end = i;
    while (digits_end < bytes.size() && bytes[digits_end] >= '0' && bytes[digits_end] <= '9') ++digits_end;
    // Digits are a length only when a blank follows; otherwise they belong to a bare word such as
    // "12ab".
    if (digits_end > i && digits_end < bytes.size() && bytes[digits_end] == ' ') {
      uint64_t count = 0;
      bool overflow = false;
      for (size_t k = i; k < digits_end; ++k) {
        uint64_t digit = static_cast<uint64_t>(bytes[k] - '0');
        if (count > (UINT64_MAX - digit) / 10) overflow = true;
        count = count * 10 + digit;
      }
      // A length too large for 64 bits counts as 0 and yields an empty atom; one that merely
      // exceeds the data is cut to the bytes left.
      if (overflow) count = 0;
      size_t start = digits_end + 1;
      size_t length = static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - start));
      atoms.push_back(utf8_lossy(bytes.substr(start, length)));
      i = start + length;
      continue;
    }
    size_t end = i;
    while (end < bytes.size() && !separator(bytes[end])) ++end;
    atoms.push_back(utf8_lossy(bytes.substr(i, end - i)));
    i = end;
  }
  std::map<std::string, std::string> props;
  // Atoms pair up as name and value. A last atom without a partner is dropped, and a repeated name
  // keeps its later value.
  for (size_t k = 0; k + 1 < atoms.size(); k += 2) props[atoms[k]] = atoms[k + 1];
  return props;
}

std::optional<std::string> sha1_file_hex(const fs::path& path, bool normalize_eol) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr);
  std::vector<char> chunk(kHashChunk);
  std::string converted;
  // Lives outside the read loop, so a CR at the end of one chunk and the LF opening the next still
  // count as one line end.
  bool after_cr = false;
  while (true) {
    ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      // A read interrupted by a signal is tried again; any other failure closes the file and gives
      // no hash.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    if (!normalize_eol) {
      EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<size_t>(got));
      continue;
    }
    converted.clear();
    for (ssize_t k = 0; k < got; ++k) {
      char c = chunk[static_cast<size_t>(k)];
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      // A CR is written as LF at once and a directly following LF is dropped: "a\r\nb" and "a\rb"
      // both hash as "a\nb".
      after_cr = c == '\r';
      converted += c == '\r' ? '\n' : c;
    }
    EVP_DigestUpdate(ctx.get(), converted.data(), converted.size());
  }
  ::close(fd);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &length);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int k = 0; k < length; ++k) {
    hex += kHex[digest[k] >> 4];
    hex += kHex[digest[k] & 15];
  }
  return hex;
}

// Matches the whole name, ignoring ASCII case. On a mismatch it goes back to the latest '*' and
// lets it take one more character, so no recursion is needed.
bool match_ignore_pattern(std::string_view pattern, std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Matches one pattern element at p against name[n]; answers the element's length, or 0.
  auto element = [&](size_t p, char c) -> size_t {
    char pc = pattern[p];
    if (pc == '?') return 1;
    if (pc == '[') {
      size_t close = pattern.find(']', p + 1);
      // An unclosed or empty bracket matches nothing.
      if (close == std::string_view::npos || close == p + 1) return 0;
      char lc = lower(c);
      for (size_t k = p + 1; k < close; ++k) {
        // A range needs a character on both sides of the '-' inside the brackets; in "[a-]" the
        // '-' stands for itself.
        if (k + 2 < close && pattern[k + 1] == '-') {
          // Returns the length of the whole bracket, so "[Tt]humbs.db" moves on by 4 after one
          // character of the name.
          if (lc >= lower(pattern[k]) && lc <= lower(pattern[k + 2])) return close - p + 1;
          k += 2;
        } else if (lower(pattern[k]) == lc) {
          return close - p + 1;
        }
      }
      return 0;
    }
    return lower(pc) == lower(c) ? 1 : 0;
  };
  size_t p = 0, n = 0;
  std::optional<size_t> star_p, star_n;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (p < pattern.size()) {
      size_t used = element(p, name[n]);
      if (used > 0) {
        p += used;
        ++n;
        continue;
      }
    }
    if (!star_p) return false;
    p = *star_p;
    // For "*.o" and "a.o.o" the first ".o" matches too early; the star then grows until the last
    // ".o" ends the name.
    n = ++*star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing and are passed; any other leftover means the name was too short.
  return p == pattern.size();
}

}  // namespace bm::vcs
