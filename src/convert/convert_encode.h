#pragma once
// Image bytes made to fit the name they are written under, and the base64
// text the page sends pictures in.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm {

// Standard base64 without the trailing "=" required; "=" and blanks (space,
// tab, CR, LF) are skipped wherever they stand; any other byte outside the
// alphabet fails.
std::optional<std::string> decode_base64(std::string_view text);

// The extension of a path's file name (after the last dot that is not the
// name's first character), when it has one; the name is the last component
// that is neither empty nor ".".
std::optional<std::string> file_extension(std::string_view path);

// JPEG (flattened on white), PNG or lossless WebP data for a path ending in
// .jpg/.jpeg, .png or .webp; bytes already in that format, bytes of no known
// image format and every other extension pass through untouched.
Result<std::string> encode_for_extension(std::string bytes, std::string_view path);

}  // namespace bm
