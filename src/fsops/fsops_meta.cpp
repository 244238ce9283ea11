/*
 * Stores one comment-and-tags record per path as JSON text in an extended attribute. Writing
 * cleans the input first, then replaces the attribute or, when nothing is left, removes it.
 * Reading fetches the bytes and passes them to a strict parser that turns malformed text into the
 * empty record. An absent attribute reads as empty too, and removing one succeeds.
 */
#include "fsops/fsops_meta.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "base/utf8.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

// No store exists: the item has no such attribute, its file system keeps no
// attributes, or the item itself is not there.
bool no_store(int err) { return err == ENODATA || err == ENOTSUP || err == ENOENT; }

// An empty array passes, so "tags": [] is valid.
bool is_string_array(const bm::Json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const bm::Json& v) { return v.is_string(); });
}

// Parses one JSON object and refuses a key given twice at its top level.
std::optional<bm::Json> parse_object_once_per_key(std::string_view text) {
  bool repeated = false;
  // One set per object still open, pushed and popped with the parser's events.
  std::vector<std::set<std::string>> keys_by_depth;
  auto check = [&](int depth, bm::Json::parse_event_t event, bm::Json& parsed) {
    using E = bm::Json::parse_event_t;
    if (event == E::object_start) keys_by_depth.emplace_back();
    if (event == E::object_end) keys_by_depth.pop_back();
    // Keys of the outermost object arrive at depth 1: in {"tags":[],"tags":[]} the second insert
    // fails. The parser alone would accept the repeat.
    if (event == E::key && depth == 1 && !keys_by_depth.empty() &&
        !keys_by_depth.back().insert(parsed.get<std::string>()).second) {
      repeated = true;
    }
    return true;
  };
  bm::Json value = bm::Json::parse(text.begin(), text.end(), check, /*allow_exceptions=*/false);
  if (repeated || value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

bm::Json file_meta_json(const FileMeta& meta) {
  bm::Json out = bm::Json::object();
  out["comment"] = meta.comment;
  out["tags"] = meta.tags;
  return out;
}

FileMeta parse_file_meta(std::string_view stored) {
  auto object = parse_object_once_per_key(stored);
  if (!object) return {};
  FileMeta meta;
  // An absent key leaves its field empty, but a wrong type drops the whole record:
  // {"comment":"a","tags":[1]} loses its comment too.
  if (auto it = object->find("comment"); it != object->end()) {
    if (!it->is_string()) return {};
    meta.comment = it->get<std::string>();
  }
  if (auto it = object->find("tags"); it != object->end()) {
    if (!is_string_array(*it)) return {};
    meta.tags = it->get<std::vector<std::string>>();
  }
  return meta;
}

FileMeta clean_file_meta(std::string_view comment, const std::vector<std::string>& tags) {
  FileMeta meta;
  meta.comment = std::string(trim_space(comment));
  // Views into `tags`, not into meta.tags, whose strings may move as it grows. The first of equal
  // tags keeps its place.
  std::set<std::string_view> kept;
  for (const auto& tag : tags) {
    std::string_view trimmed = trim_space(tag);
    if (!trimmed.empty() && kept.insert(trimmed).second) meta.tags.emplace_back(trimmed);
  }
  return meta;
}

Result<FileMeta> read_file_meta(const std::string& path) {
  // c_str() would end at the NUL and name a different file.
  if (has_nul(path)) return Error::msg("메타를 읽을 수 없습니다: " + os_error_text(EINVAL));
  std::string stored;
  for (;;) {
    ssize_t size = ::getxattr(path.c_str(), kMetaAttribute, nullptr, 0);
    if (size < 0) {
      if (no_store(errno)) return FileMeta{};
      return Error::msg("메타를 읽을 수 없습니다: " + os_error_text(errno));
    }
    stored.resize(static_cast<size_t>(size));
    ssize_t got = ::getxattr(path.c_str(), kMetaAttribute, stored.data(), stored.size());
    if (got >= 0) {
      // The value may have shrunk since its size was asked; leftover zero bytes would make the
      // parse fail.
      stored.resize(static_cast<size_t>(got));
      break;
    }
    if (errno != ERANGE) {  // ERANGE: it grew between the two calls
      if (no_store(errno)) return FileMeta{};
      return Error::msg("메타를 읽을 수 없습니다: " + os_error_text(errno));
    }
  }
  return parse_file_meta(stored);
}

Status write_file_meta(const std::string& path, std::string_view comment,
                       const std::vector<std::string>& tags) {
  FileMeta meta = clean_file_meta(comment, tags);
  if (!meta.comment.empty() || !meta.tags.empty()) {
    if (has_nul(path)) return Error::msg("메타를 저장할 수 없습니다: " + os_error_text(EINVAL));
    std::string record = file_meta_json(meta).dump();
    // Flags 0 creates the attribute or replaces it.
    if (::setxattr(path.c_str(), kMetaAttribute, record.data(), record.size(), 0) != 0) {
      return Error::msg("메타를 저장할 수 없습니다: " + os_error_text(errno));
    }
    return {};
  }
  if (has_nul(path)) return Error::msg("메타를 지울 수 없습니다: " + os_error_text(EINVAL));
  if (::removexattr(path.c_str(), kMetaAttribute) != 0 && !no_store(errno)) {
    return Error::msg("메타를 지울 수 없습니다: " + os_error_text(errno));
  }
  return {};
}

}  // namespace bm::fsops
