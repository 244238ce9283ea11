#pragma once
// Pictures of web shortcuts (kind u of the cache): the page's link-preview
// image, touch icon, icon or /favicon.ico, fitted into 512 × 512.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "http/http_client.h"

namespace bm {

// The address of the first line "url=http(s)://…" of a shortcut's text.
std::optional<std::string> shortcut_address(std::string_view text);

// The decoded value of a quoted attribute of a tag's text, or none.
std::optional<std::string> html_attr_value(std::string_view tag, std::string_view name);

// Candidates 1–5 found in the page, then "/favicon.ico".
std::vector<std::string> preview_candidates(std::string_view page);

SharedHttpClient& url_thumb_http_client();

// The cached picture's path, or null.
Json url_preview(const std::filesystem::path& dir, const std::string& path, int64_t mtime);

}  // namespace bm
