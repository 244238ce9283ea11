#pragma once
// Previews kept inside documents: paint documents (kind p of the cache,
// `psd_thumb`), .blend files (kind t, `blend_thumb`) and SketchUp models
// (kind s, `skp_thumb`), each read by the
// format the table finds for the file.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/json.h"

namespace bm {

struct PreviewRequest {
  std::string path_text;  // as the page named it: the key is built from it
  std::string path;       // the bytes for the system
  int64_t mtime = 0;
  uint64_t size = 0;
};

// {src, w, h} with the document's size, or null (no preview, unreadable).
Json paint_preview(const std::filesystem::path& dir, const PreviewRequest& request);

// The cached picture's path, or null.
Json blend_preview(const std::filesystem::path& dir, const std::string& path_text, const std::string& path);

// The picture a SketchUp model carries (kind s), copied as stored: its
// cached path, or null (no preview, or the file cannot be read).
Json skp_preview(const std::filesystem::path& dir, const std::string& path_text, const std::string& path);

}  // namespace bm
