#pragma once
// Previews stored inside PSD and PSB documents (kind p of the cache).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace bm {

// The JPEG stream of the thumbnail resource (id 1036, format 1) in an image
// resources section, or none.
std::optional<std::string_view> find_psd_thumbnail(std::string_view resources);

struct PreviewRequest {
  std::string path_text;  // as the page named it: the key is built from it
  std::string path;       // the bytes for the system
  int64_t mtime = 0;
  uint64_t size = 0;
};

// {src, w, h} with the document's size, or null (no preview, unreadable).
Json psd_preview(const std::filesystem::path& dir, const PreviewRequest& request);

}  // namespace bm
