#pragma once
// The file-entry record of local listings and the small rules every reader of
// local metadata shares: times, read-only, extensions, paths, names that are
// not valid UTF-8, and the JSON form of the record.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/json_text.h"
#include "base/reply.h"
#include "base/result.h"
#include "fsops/fsops_write_util.h"

namespace bm::fsops {

// Codes of the optional keys; never set on Linux, kept so the record is whole.
namespace cloud_code {
inline constexpr const char* online_only = "O";
inline constexpr const char* local = "L";
inline constexpr const char* pinned = "P";
}  // namespace cloud_code
namespace link_code {
inline constexpr const char* symbolic = "S";
inline constexpr const char* junction = "J";
}  // namespace link_code

struct FileEntry {
  std::string name;
  std::string path;
  bool is_dir = false;
  uint64_t size = 0;
  int64_t modified = 0;
  std::string ext;
  bool hidden = false;
  bool readonly = false;
  const char* cloud = nullptr;  // absent when null
  const char* link = nullptr;   // absent when null
};

// The metadata of an entry a listing keeps: a few numbers, no texts.
struct EntryMeta {
  uint64_t size = 0;  // 0 for folders
  int64_t modified = 0;
  bool is_dir = false;
  bool readonly = false;
  bool present = false;  // false when the entry could not be read (it vanished meanwhile)
};

// Milliseconds since 1970 with the sub-millisecond part cut; 0 for a time
// before 1970 or a nanosecond part out of range.
int64_t unix_ms(int64_t seconds, int64_t nanoseconds);
inline int64_t unix_ms(const statx_timestamp& t) { return unix_ms(t.tv_sec, t.tv_nsec); }

bool mode_is_dir(uint32_t mode);
bool mode_readonly(uint32_t mode);  // none of 0o222 set

// Text after the last '.', case kept; empty when there is no '.', when it is
// the first character, or when the name ends in '.'.
std::string_view name_ext(std::string_view name);

// This platform's hidden marker: a name beginning with "."; a relative name
// (recursive listings) is hidden when any of its folders is.
bool name_is_hidden(std::string_view relative_name);

// The error text of a path that holds a NUL byte, refused before the system
// sees it: "file name contained an unexpected NUL byte".
std::string nul_path_error_text();

EntryMeta meta_from_stat(const struct statx& st);

// The record of one directory entry from its own metadata (links not
// followed). `name` and `path` are raw bytes, carried as reversible text
// (base/path_codec.h), so the JSON we send stays valid and names the file. `ext_source` is the
// entry's own name (the record's name may be a longer relative path).
FileEntry entry_from_stat(std::string_view name, std::string_view path, std::string_view ext_source,
                          const struct statx& st);
FileEntry entry_from_meta(std::string_view name, std::string_view path, std::string_view ext_source,
                          const EntryMeta& meta);

// JSON: keys in record order, optional keys left out when absent, no white
// space. Listings write it straight into text (no tree per record: 100,000
// records cost a tenth of building and dumping a tree; base/json_text.h).
void append_entry_json(std::string& out, const FileEntry& entry);
std::string entries_json_text(const std::vector<FileEntry>& entries);

// The same records packed for the pages, one field after the other, in order:
//   {"n":count,"dir":D,"names":"…","shared":"…","lengths":"…","flags":"…","sizes":"…","mbase":M,"mtimes":"…",
//    "wide":[[i,size,modified]…],"paths":[[i,path]…],"exts":[[i,ext]…],"clouds":[[i,code]…],
//    "links":[[i,code]…]}
// lengths holds each name's length in UTF-16 units; shared two numbers a name:
// how many units it begins and how many it ends with as the name before it
// does (the first one's before it is ""), in whole characters, the two never
// overlapping in it; names holds every name's middle between those one after
// the other;
// flags holds one character per record, '0' + (isDir | hidden << 1 | readonly << 2);
// shared, lengths, sizes and mtimes hold their numbers as digits: base 32, most
// significant digit first, every digit but the last '0' + d (48..79), the last
// ']' + d (93..124); modified = mbase + mtimes[i];
// a record whose size or modified is not within [0, 2^53) has 0 in sizes and
// mtimes and its exact numbers in "wide" (mbase is the least of the others);
// path = D + name except where "paths" says;
// ext is the text after the last '.' of the name's last '/'-part (none when
// that '.' leads the part, none for folders) except where "exts" says; the
// optional keys are present only where listed.
std::string entries_packed_text(const std::vector<FileEntry>& entries);

// A listing answer: its records, written out only when sent.
Reply entries_reply(std::vector<FileEntry> entries);

}  // namespace bm::fsops
