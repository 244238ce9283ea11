/*
 * Builds FileEntry records from what statx reports and writes lists of them as reply text. Stat
 * data becomes an EntryMeta, then a FileEntry with its texts encoded. For writing, an entry is
 * seen through a RecordView, which only borrows its texts, and EntryRecords feeds these views to
 * the shared JSON and packed writers. entries_reply moves a list into an object that owns it and
 * produces either text when asked. The packed namespace holds small helpers for numbers, shared
 * name ends and joined sections.
 */
#include "fsops/fsops_entry.h"
#include "fsops/fsops_records.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"

namespace bm::fsops {

// Times before 1970 and nanoseconds out of range give 0. The rest is cut, not rounded: 1 s and
// 999,999,999 ns give 1999.
int64_t unix_ms(int64_t seconds, int64_t nanoseconds) {
  if (seconds < 0 || nanoseconds < 0 || nanoseconds >= 1'000'000'000) return 0;
  return seconds * 1000 + nanoseconds / 1'000'000;
}

// The whole type field is compared, because other types share the folder's bit: a block device is
// 0x6000.
bool mode_is_dir(uint32_t mode) { return (mode & 0xF000) == 0x4000; }

// True only when owner, group and others all lack write permission: 0444 is readonly, 0464 is not.
// It says nothing about who is asking.
bool mode_readonly(uint32_t mode) { return (mode & 0222) == 0; }

// "a.tar.gz" gives "gz"; ".bashrc" and "name." give nothing. The result points into the name
// passed in.
std::string_view name_ext(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Checks the start of each part of a relative path, so "a/.git/x" is hidden through its middle
// part, while "a.b/c" is not.
bool name_is_hidden(std::string_view relative_name) {
  for (size_t at = 0; at < relative_name.size();) {
    if (relative_name[at] == '.') return true;
    size_t slash = relative_name.find('/', at);
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return false;
}

std::string nul_path_error_text() { return "file name contained an unexpected NUL byte"; }

EntryMeta meta_from_stat(const struct statx& st) {
  EntryMeta m;
  m.is_dir = mode_is_dir(st.stx_mode);
  // The size statx gives for a folder is that of the folder's own entry, not of its contents, so 0
  // is recorded.
  m.size = m.is_dir ? 0 : st.stx_size;
  m.modified = unix_ms(st.stx_mtime);
  m.readonly = mode_readonly(st.stx_mode);
  m.present = true;
  return m;
}

FileEntry entry_from_meta(std::string_view name, std::string_view path, std::string_view ext_source,
                          const EntryMeta& meta) {
  FileEntry e;
  e.name = encode_path(name);
  e.path = encode_path(path);
  e.is_dir = meta.is_dir;
  e.size = meta.size;
  e.modified = meta.modified;
  // ext_source is separate because the name may be a relative path: name_ext on "a.b/c" would give
  // "b/c". Folders keep an empty extension.
  if (!e.is_dir) e.ext = encode_path(name_ext(ext_source));
  e.hidden = name_is_hidden(name);
  e.readonly = meta.readonly;
  return e;
}

FileEntry entry_from_stat(std::string_view name, std::string_view path, std::string_view ext_source,
                          const struct statx& st) {
  return entry_from_meta(name, path, ext_source, meta_from_stat(st));
}

namespace {

void append_bool(std::string& out, bool value) { out.append(value ? "true" : "false"); }

// A vector of records as the text writers read it.
struct EntryRecords {
  static constexpr bool derived_only = false;
  // Only a pointer, so copies are cheap, but the vector must outlive them all.
  const std::vector<FileEntry>* entries;
  size_t size() const { return entries->size(); }
  template <class F>
  void each(F f) const {
    for (const auto& e : *entries) f(record_view(e));
  }
  template <class F>
  void each_brief(F f) const {
    each(f);
  }
  template <class F>
  void each_numbers(F f) const {
    for (const auto& e : *entries) f(e.size, e.modified);
  }
  // The list is one single part, and run_parts below does its tasks in order on the calling
  // thread.
  std::vector<EntryRecords> parts() const { return {*this}; }
  std::string name_before() const { return {}; }
  template <class F>
  void run_parts(size_t n, F task) const {
    for (size_t i = 0; i < n; ++i) task(i);
  }
};

// The folder part every path shares with its name: the first record's path
// without its name, or nothing when that path does not end in it.
std::string_view common_dir(const std::vector<FileEntry>& entries) {
  // Path "/home/a.txt" with name "a.txt" gives "/home/". Only the first record is examined, and
  // the result points into it.
  if (entries.empty()) return {};
  std::string_view path = entries[0].path;
  std::string_view name = entries[0].name;
  if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) return {};
  return path.substr(0, path.size() - name.size());
}

// Owns the entries for as long as the reply needs them. The texts are built anew on each call, not
// kept.
class EntriesRecords final : public ReplyRecords {
 public:
  explicit EntriesRecords(std::vector<FileEntry> entries) : entries_(std::move(entries)) {}
  std::string json_text() const override { return entries_json_text(entries_); }
  std::string packed_text() const override { return entries_packed_text(entries_); }

 private:
  std::vector<FileEntry> entries_;
};

}  // namespace

RecordView record_view(const FileEntry& e) {
  RecordView r;
  r.name = e.name;
  // The whole path goes into the head and the tail is not set. The view borrows from the entry,
  // which must outlive it.
  r.path_head = e.path;
  r.ext = e.ext;
  r.is_dir = e.is_dir;
  r.hidden = e.hidden;
  r.readonly = e.readonly;
  r.size = e.size;
  r.modified = e.modified;
  r.cloud = e.cloud;
  r.link = e.link;
  return r;
}

void append_record_json(std::string& out, const RecordView& r) {
  out.append("{\"name\":");
  append_json_string(out, r.name);
  // The quotes are written by hand because the path comes in two pieces that must form one JSON
  // string.
  out.append(",\"path\":\"");
  append_json_chars(out, r.path_head);
  append_json_chars(out, r.path_tail);
  out.append("\",\"isDir\":");
  append_bool(out, r.is_dir);
  out.append(",\"size\":");
  append_int(out, r.size);
  out.append(",\"modified\":");
  append_int(out, r.modified);
  out.append(",\"ext\":");
  append_json_string(out, r.ext);
  out.append(",\"hidden\":");
  append_bool(out, r.hidden);
  out.append(",\"readonly\":");
  append_bool(out, r.readonly);
  // Without a value, cloud and link are left out altogether, not written as null.
  if (r.cloud) {
    out.append(",\"cloud\":");
    append_json_string(out, r.cloud);
  }
  if (r.link) {
    out.append(",\"link\":");
    append_json_string(out, r.link);
  }
  out.push_back('}');
}

void append_entry_json(std::string& out, const FileEntry& e) { append_record_json(out, record_view(e)); }

std::string entries_json_text(const std::vector<FileEntry>& entries) {
  // Keys, quotes and values come to about 110 bytes beside the three texts;
  // room to spare means the text is never moved while it grows.
  size_t guess = 2;
  for (const auto& e : entries) guess += e.name.size() + e.path.size() + e.ext.size() + 160;
  return records_json_text(EntryRecords{&entries}, guess);
}

// Counts the UTF-16 units of UTF-8 text without converting it: "a€😀" gives 1 + 1 + 2 = 4.
size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // a character starts here
    if (c >= 0xF0) ++units;           // beyond the first plane: two units
  }
  return units;
}

// Works out the extension from the name's last part: "src/a.tar.gz" gives "gz", "a.b/c" gives
// nothing.
std::string_view derived_ext(const RecordView& r) {
  if (r.is_dir) return {};
  std::string_view name = r.name;
  auto slash = name.rfind('/');
  return name_ext(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool path_is(std::string_view dir, const RecordView& r) {
  // head + tail == dir + name, compared without joining either.
  std::string_view head = r.path_head, tail = r.path_tail;
  // Equal lengths are required first; the shortcuts and the byte lookups below rely on it.
  if (head.size() + tail.size() != dir.size() + r.name.size()) return false;
  if (tail.empty()) return head.starts_with(dir) && head.ends_with(r.name);
  if (head.size() == dir.size()) return head == dir && tail == r.name;
  // For a split that falls elsewhere: folder "/a/" and name "b/c" against head "/a/b/" and tail
  // "c", where byte 5 is read from the tail.
  auto byte_at = [&](size_t i) { return i < head.size() ? head[i] : tail[i - head.size()]; };
  for (size_t i = 0; i < dir.size(); ++i) {
    if (byte_at(i) != dir[i]) return false;
  }
  for (size_t i = 0; i < r.name.size(); ++i) {
    if (byte_at(dir.size() + i) != r.name[i]) return false;
  }
  return true;
}

std::string entries_packed_text(const std::vector<FileEntry>& entries) {
  size_t name_bytes = 0;
  for (const auto& e : entries) name_bytes += e.name.size();
  return records_packed_text(EntryRecords{&entries}, common_dir(entries), name_bytes);
}

namespace packed {

void append_digits(std::string& out, uint64_t value) {
  // A 64-bit value needs at most 13 digits of five bits. The last digit comes from a range of its
  // own, ']' to '|', the others from '0' to 'O', so a number marks its own end: 70 is written
  // "2c". No character used needs escaping in JSON.
  char buf[13];
  char* at = buf + sizeof buf;
  *--at = static_cast<char>(']' + (value & 31));
  for (value >>= 5; value; value >>= 5) *--at = static_cast<char>('0' + (value & 31));
  out.append(at, buf + sizeof buf);
}

namespace {

// The end of the text counts as a start, so a match reaching it is kept. Names that share only the
// first byte of a two-byte letter are cut back to before that letter.
bool starts_character(std::string_view text, size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

// "photo_01.jpg" followed by "photo_02.jpg" shares a head of 7 bytes and a tail of 4.
SharedEnds shared_ends(std::string_view prev, std::string_view name) {
  SharedEnds s;
  size_t most = std::min(prev.size(), name.size());
  while (s.head < most && prev[s.head] == name[s.head]) ++s.head;
  while (!starts_character(name, s.head)) --s.head;
  // The tail may use only what the head left of the name. For "aaa" then "aa" the head takes both
  // bytes and the tail stays 0; otherwise the same bytes would count twice.
  most = std::min(prev.size(), name.size() - s.head);
  while (s.tail < most && prev[prev.size() - 1 - s.tail] == name[name.size() - 1 - s.tail]) ++s.tail;
  while (!starts_character(name, name.size() - s.tail)) --s.tail;
  return s;
}

void append_joined(std::string& out, const std::vector<Sections>& parts, std::string Sections::*field,
                   bool with_commas) {
  bool any = false;
  for (const auto& part : parts) {
    const std::string& text = part.*field;
    // Empty sections are passed over before the comma is considered, so "a", "" and "b" join as
    // "a,b".
    if (text.empty()) continue;
    if (any && with_commas) out.push_back(',');
    out.append(text);
    any = true;
  }
}

}  // namespace packed

Reply entries_reply(std::vector<FileEntry> entries) {
  return Reply::ok_records(std::make_shared<const EntriesRecords>(std::move(entries)));
}

}  // namespace bm::fsops
