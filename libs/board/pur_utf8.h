#pragma once
// Text as the board stores it: UTF-16 in QStrings, UTF-8 of unknown quality
// in database columns.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace purefile {

// The code point at `i`, advancing past it; on an invalid sequence nothing,
// advancing past its longest invalid start (one U+FFFD's worth).
std::optional<char32_t> next_utf8(std::string_view bytes, size_t& i);
void append_utf8(std::string& out, char32_t cp);

bool is_valid_utf8(std::string_view bytes);
// Every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// UTF-16 big-endian code units; unpaired surrogates become U+FFFD.
std::string utf16be_to_utf8(std::string_view bytes);

}  // namespace purefile
