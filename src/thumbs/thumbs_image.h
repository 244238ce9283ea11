#pragma once
// Image thumbnails (kind i of the cache).
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace bm {

struct ThumbRequest {
  std::string path_text;  // as the page named it: the key is built from it
  std::string path;       // the bytes for the system
  int64_t mtime = 0;
  uint64_t size = 0;
  uint32_t max_dim = 0;
};

// {src, w, h}: the cached thumbnail's path or null (show the file itself),
// and the picture's size after its orientation.
Result<Json> image_thumbnail(const std::filesystem::path& dir, const ThumbRequest& request);

}  // namespace bm
