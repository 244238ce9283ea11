#pragma once
// Reversible names. Linux names are bytes, the page speaks UTF-8: a name read
// from the disk is carried to the page as text that can always be turned back
// into the very same bytes, so every file shown can also be acted on.
//
// Each byte that is not part of a well-formed UTF-8 sequence becomes the code
// point U+10FF80 + (byte - 0x80). A well-formed sequence that itself encodes a
// code point of that range (U+10FF80-U+10FFFF) is carried byte by byte the
// same way, so bytes -> text -> bytes is exact. All other text is unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

inline constexpr char32_t kEscapeFirst = 0x10FF80;  // carries byte 0x80
inline constexpr char32_t kEscapeLast = 0x10FFFF;   // carries byte 0xFF

// Bytes read from the system (a name, a path, a link target, an argument)
// as well-formed UTF-8 text for the page.
std::string encode_path(std::string_view bytes);

// The bytes a text from the page stands for; call it on every path before it
// reaches a system call. Anything but an escape code point is kept as is.
std::string decode_path(std::string_view text);
std::vector<std::string> decode_paths(const std::vector<std::string>& texts);

// Length of the well-formed UTF-8 sequence at `s[i]` (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when it is ill-formed.
size_t utf8_sequence_length(std::string_view s, size_t i);

}  // namespace bm
