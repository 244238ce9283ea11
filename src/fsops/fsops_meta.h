#pragma once
// Comments and tags of a file or folder, kept in the extended attribute
// "user.brindlemoss.meta" of the item itself, so they move with it and go
// with it. The attribute holds the record as compact JSON.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/json.h"

namespace bm::fsops {

inline constexpr const char* kMetaAttribute = "user.brindlemoss.meta";

struct FileMeta {
  std::string comment;
  std::vector<std::string> tags;
};

bm::Json file_meta_json(const FileMeta& meta);
// A stored record; anything that is not exactly this record (a key given
// twice, a value of the wrong type, trailing text) reads as the empty one.
FileMeta parse_file_meta(std::string_view stored);
// The comment trimmed; tags trimmed, empty ones dropped, repeats dropped.
FileMeta clean_file_meta(std::string_view comment, const std::vector<std::string>& tags);

Result<FileMeta> read_file_meta(const std::string& path);
Status write_file_meta(const std::string& path, std::string_view comment,
                       const std::vector<std::string>& tags);

}  // namespace bm::fsops
