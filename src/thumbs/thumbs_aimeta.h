#pragma once
// Generation metadata that image generators write into their pictures: the
// text chunks of a PNG, the Exif user comment of a JPEG or WebP. No pixel is
// decoded.
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace bm {

// [{key, value}, …] in file order; an error only when the file's metadata
// or bytes cannot be read.
Result<Json> read_ai_meta(const std::string& path);

// The user comment of a TIFF (Exif) block, trimmed of NUL, space and line
// feed; none when absent or empty.
std::optional<std::string> read_exif_user_comment(std::string_view tiff);
// The comment's text by its 8-byte character code ("UNICODE": UTF-16 of
// either order; anything else: UTF-8, else Latin-1).
std::string decode_user_comment(std::string_view bytes);

}  // namespace bm
