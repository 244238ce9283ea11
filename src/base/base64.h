#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding), as the pages send and
// receive binary data inside JSON.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm {

std::string base64_encode(std::string_view bytes);
// Null for text that is not base64 (a stray character, a bad length or padding).
std::optional<std::string> base64_decode(std::string_view text);
// The same, strictly (the bits beside the padding must be zero), with the
// reason and offset of the first fault.
Result<std::string> base64_decode_checked(std::string_view text);

}  // namespace bm
