#pragma once
// The theme gallery on the maker's web site: its index and one theme's style
// sheet, fetched and handed to the page unread.
#include <string>
#include <string_view>

#include "base/module_setup.h"
#include "base/result.h"
#include "http/http_client.h"

namespace bm {

// The most text one answer may carry.
inline constexpr size_t kGalleryTextLimit = 524'288;

void register_themegal(ModuleSetup& table);

SharedHttpClient& gallery_http_client();

// A theme's file name the gallery may be asked for: 4 to 80 bytes of ASCII
// letters, digits, '.', '_' and '-', ending in ".css", without "..".
bool is_gallery_file_name(std::string_view file);

// The text at `url`, or the user's message.
Result<std::string> fetch_gallery_text(const std::string& url);

}  // namespace bm
