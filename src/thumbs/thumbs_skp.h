#pragma once
// Previews stored in SketchUp files (kind s of the cache), copied into the
// cache as they are: PNG or JPEG by their first bytes.
#include <filesystem>
#include <string>

#include "base/json.h"

namespace bm {

// The cached picture's path, or null (no preview, or the file cannot be read).
Json skp_preview(const std::filesystem::path& dir, const std::string& path_text, const std::string& path);

}  // namespace bm
