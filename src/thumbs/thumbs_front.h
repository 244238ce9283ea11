#pragma once
// Pictures rendered by the page (kind f of the cache).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace bm {

// Stores a PNG or JPEG data URL under `key`; answers the picture's path.
Result<std::string> put_front_thumb(const std::filesystem::path& dir, std::string_view key, std::string_view data_url,
                                    const std::optional<std::string>& meta);
// {src, meta} of the picture stored under `key`, or null.
Json find_front_thumb(const std::filesystem::path& dir, std::string_view key);

}  // namespace bm
