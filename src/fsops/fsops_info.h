#pragma once
// What the information pane asks of one path: its metadata and its content
// digest.
#include <cstdint>
#include <string>

#include "fsops/fsops_entry.h"

namespace bm::fsops {

struct FileInfo {
  std::string path;  // the argument, unchanged
  std::string name;
  bool is_dir = false;
  uint64_t size = 0;
  int64_t created = 0;
  int64_t modified = 0;
  int64_t accessed = 0;
  bool readonly = false;
  bool hidden = false;
  const char* link = nullptr;          // absent when null
  std::string link_target;             // written only when `link` is set
};

// The last real component of `path` ('.' and repeated '/' ignored); the whole
// path when there is none ("/", ".", a path ending in "..").
std::string path_last_name(const std::string& path);

// The entry itself when it is a link; its target's metadata only when the
// link itself cannot be read.
Result<FileInfo> file_info(const std::string& path);
bm::Json file_info_to_json(const FileInfo& info);

// SHA-256 of the file's content, 64 lower-case hex digits.
Result<std::string> hash_file(const std::string& path);

}  // namespace bm::fsops
