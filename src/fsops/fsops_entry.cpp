#include "fsops/fsops_entry.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <memory>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"

namespace bm::fsops {

int64_t unix_ms(int64_t seconds, int64_t nanoseconds) {
  if (seconds < 0 || nanoseconds < 0 || nanoseconds >= 1'000'000'000) return 0;
  return seconds * 1000 + nanoseconds / 1'000'000;
}

bool mode_is_dir(uint32_t mode) { return (mode & 0xF000) == 0x4000; }

bool mode_readonly(uint32_t mode) { return (mode & 0222) == 0; }

std::string_view name_ext(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool name_is_hidden(std::string_view relative_name) {
  for (size_t at = 0; at < relative_name.size();) {
    if (relative_name[at] == '.') return true;
    size_t slash = relative_name.find('/', at);
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return false;
}

std::string nul_path_error_text() { return os_error_text(EINVAL); }

FileEntry entry_from_stat(std::string_view name, std::string_view path, std::string_view ext_source,
                          const struct statx& st) {
  FileEntry e;
  e.name = encode_path(name);
  e.path = encode_path(path);
  e.is_dir = mode_is_dir(st.stx_mode);
  e.size = e.is_dir ? 0 : st.stx_size;
  e.modified = unix_ms(st.stx_mtime);
  if (!e.is_dir) e.ext = encode_path(name_ext(ext_source));
  e.hidden = name_is_hidden(name);
  e.readonly = mode_readonly(st.stx_mode);
  return e;
}

void append_json_chars(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  size_t plain_from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out.append(esc, 6);
      }
    }
  }
  out.append(text.substr(plain_from));
}

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  append_json_chars(out, text);
  out.push_back('"');
}

namespace {

template <class Int>
void append_int(std::string& out, Int value) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

void append_bool(std::string& out, bool value) { out.append(value ? "true" : "false"); }

}  // namespace

void append_entry_json(std::string& out, const FileEntry& e) {
  out.append("{\"name\":");
  append_json_string(out, e.name);
  out.append(",\"path\":");
  append_json_string(out, e.path);
  out.append(",\"isDir\":");
  append_bool(out, e.is_dir);
  out.append(",\"size\":");
  append_int(out, e.size);
  out.append(",\"modified\":");
  append_int(out, e.modified);
  out.append(",\"ext\":");
  append_json_string(out, e.ext);
  out.append(",\"hidden\":");
  append_bool(out, e.hidden);
  out.append(",\"readonly\":");
  append_bool(out, e.readonly);
  if (e.cloud) {
    out.append(",\"cloud\":");
    append_json_string(out, e.cloud);
  }
  if (e.link) {
    out.append(",\"link\":");
    append_json_string(out, e.link);
  }
  out.push_back('}');
}

bm::Json entry_to_json(const FileEntry& entry) {
  std::string text;
  append_entry_json(text, entry);
  return bm::Json::parse(text);
}

std::string entries_json_text(const std::vector<FileEntry>& entries) {
  std::string out;
  // Keys, quotes and values come to about 110 bytes beside the three texts;
  // room to spare means the text is never moved while it grows.
  size_t guess = 2;
  for (const auto& e : entries) guess += e.name.size() + e.path.size() + e.ext.size() + 160;
  out.reserve(guess);
  out.push_back('[');
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out.push_back(',');
    append_entry_json(out, entries[i]);
  }
  out.push_back(']');
  return out;
}

namespace {

// Length in UTF-16 units, as the pages count (names are valid UTF-8).
size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // a character starts here
    if (c >= 0xF0) ++units;           // beyond the first plane: two units
  }
  return units;
}

bool starts_character(std::string_view text, size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// How a name begins and ends as the one before it does, in whole characters
// (bytes here): the middle between is what the packed names text holds.
struct SharedEnds {
  size_t head = 0;
  size_t tail = 0;
};

SharedEnds shared_ends(std::string_view prev, std::string_view name) {
  SharedEnds s;
  size_t most = std::min(prev.size(), name.size());
  while (s.head < most && prev[s.head] == name[s.head]) ++s.head;
  while (!starts_character(name, s.head)) --s.head;
  most = std::min(prev.size(), name.size() - s.head);
  while (s.tail < most && prev[prev.size() - 1 - s.tail] == name[name.size() - 1 - s.tail]) ++s.tail;
  while (!starts_character(name, name.size() - s.tail)) --s.tail;
  return s;
}

// The extension the pages derive from a record's name (see entries_packed_text).
std::string_view derived_ext(const FileEntry& e) {
  if (e.is_dir) return {};
  std::string_view name = e.name;
  auto slash = name.rfind('/');
  return name_ext(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The folder part every path shares with its name: the first record's path
// without its name, or nothing when that path does not end in it.
std::string_view common_dir(const std::vector<FileEntry>& entries) {
  if (entries.empty()) return {};
  std::string_view path = entries[0].path;
  std::string_view name = entries[0].name;
  if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) return {};
  return path.substr(0, path.size() - name.size());
}

bool path_is(std::string_view dir, const FileEntry& e) {
  return e.path.size() == dir.size() + e.name.size() && std::string_view(e.path).starts_with(dir) &&
         std::string_view(e.path).ends_with(e.name);
}

// One list of the packed form, "[[i,…],…]" once closed.
class IndexedList {
 public:
  void add(size_t i, std::string_view text) {
    start(i);
    append_json_string(text_, text);
    text_.push_back(']');
  }
  void add(size_t i, uint64_t size, int64_t modified) {
    start(i);
    append_int(text_, size);
    text_.push_back(',');
    append_int(text_, modified);
    text_.push_back(']');
  }
  void append_to(std::string& out) const {
    out.append(text_.empty() ? "[" : text_);
    out.push_back(']');
  }

 private:
  void start(size_t i) {
    text_.append(text_.empty() ? "[[" : ",[");
    append_int(text_, i);
    text_.push_back(',');
  }

  std::string text_;
};

// Numbers the page reads exactly only below 2^53 (it counts in doubles).
constexpr uint64_t kExactLimit = uint64_t{1} << 53;

bool is_wide(const FileEntry& e) {
  return e.size >= kExactLimit || e.modified < 0 || static_cast<uint64_t>(e.modified) >= kExactLimit;
}

// One number in the digits form of entries_packed_text: base 32, most
// significant digit first, every digit but the last '0' + d, the last ']' + d.
void append_digits(std::string& out, uint64_t value) {
  char buf[13];
  char* at = buf + sizeof buf;
  *--at = static_cast<char>(']' + (value & 31));
  for (value >>= 5; value; value >>= 5) *--at = static_cast<char>('0' + (value & 31));
  out.append(at, buf + sizeof buf);
}

class EntriesRecords final : public ReplyRecords {
 public:
  explicit EntriesRecords(std::vector<FileEntry> entries) : entries_(std::move(entries)) {}
  std::string json_text() const override { return entries_json_text(entries_); }
  std::string packed_text() const override { return entries_packed_text(entries_); }

 private:
  std::vector<FileEntry> entries_;
};

}  // namespace

// The packed form is written in one pass over the records (a big listing's
// records do not stay in the cache between passes), each field into its own
// text, joined at the end.
std::string entries_packed_text(const std::vector<FileEntry>& entries) {
  const size_t n = entries.size();
  const std::string_view dir = common_dir(entries);
  std::string names, shared, lengths, flags, sizes;
  names.reserve(n * 8);
  shared.reserve(n * 2);
  lengths.reserve(n);
  flags.reserve(n);
  sizes.reserve(n * 2);
  std::vector<int64_t> modified(n);
  IndexedList wide, paths, exts, clouds, links;
  int64_t mbase = INT64_MAX;
  std::string_view prev;
  for (size_t i = 0; i < n; ++i) {
    const FileEntry& e = entries[i];
    std::string_view name = e.name;
    // Names of a big folder mostly begin and end as the one before: only
    // what differs is written.
    SharedEnds ends = shared_ends(prev, name);
    append_json_chars(names, name.substr(ends.head, name.size() - ends.head - ends.tail));
    append_digits(shared, utf16_length(name.substr(0, ends.head)));
    append_digits(shared, utf16_length(name.substr(name.size() - ends.tail)));
    append_digits(lengths, utf16_length(name));
    prev = name;
    flags.push_back(static_cast<char>('0' + (e.is_dir | e.hidden << 1 | e.readonly << 2)));
    if (is_wide(e)) {
      wide.add(i, e.size, e.modified);
      append_digits(sizes, 0);
      modified[i] = -1;
    } else {
      append_digits(sizes, e.size);
      modified[i] = e.modified;
      mbase = std::min(mbase, e.modified);
    }
    if (!path_is(dir, e)) paths.add(i, e.path);
    if (e.ext != derived_ext(e)) exts.add(i, e.ext);
    if (e.cloud) clouds.add(i, e.cloud);
    if (e.link) links.add(i, e.link);
  }
  if (mbase == INT64_MAX) mbase = 0;

  std::string out;
  out.reserve(names.size() + shared.size() + lengths.size() + flags.size() + sizes.size() + n * 3 + 300);
  out.append("{\"n\":");
  append_int(out, n);
  out.append(",\"dir\":");
  append_json_string(out, dir);
  // The names as one text and the numbers as digits in texts: one string is
  // read far faster than many small values, and the digits take a fraction
  // of the bytes of decimal numbers.
  out.append(",\"names\":\"").append(names);
  out.append("\",\"shared\":\"").append(shared);
  out.append("\",\"lengths\":\"").append(lengths);
  out.append("\",\"flags\":\"").append(flags);
  out.append("\",\"sizes\":\"").append(sizes);
  out.append("\",\"mbase\":");
  append_int(out, mbase);
  out.append(",\"mtimes\":\"");
  for (int64_t m : modified) append_digits(out, m < 0 ? 0 : static_cast<uint64_t>(m - mbase));
  out.append("\",\"wide\":");
  wide.append_to(out);
  out.append(",\"paths\":");
  paths.append_to(out);
  out.append(",\"exts\":");
  exts.append_to(out);
  out.append(",\"clouds\":");
  clouds.append_to(out);
  out.append(",\"links\":");
  links.append_to(out);
  out.push_back('}');
  return out;
}

Reply entries_reply(std::vector<FileEntry> entries) {
  return Reply::ok_records(std::make_shared<const EntriesRecords>(std::move(entries)));
}

}  // namespace bm::fsops
