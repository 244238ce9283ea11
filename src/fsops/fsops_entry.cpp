#include "fsops/fsops_entry.h"

#include <cerrno>
#include <charconv>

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

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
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

}  // namespace bm::fsops
