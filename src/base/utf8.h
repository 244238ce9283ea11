#pragma once
// UTF-8 checks and lossy decoding of bytes from files and argument vectors.
#include <cstdint>
#include <string>
#include <string_view>

namespace bm {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of the code point `c`.
void append_utf8(std::string& out, uint32_t c);

// UTF-16 of `bytes`, each ill-formed sequence first replaced by U+FFFD.
std::u16string utf16_lossy(std::string_view bytes);
// UTF-8 of `units`, each unpaired surrogate replaced by U+FFFD.
std::string utf8_from_utf16(std::u16string_view units);

}  // namespace bm

namespace bm {

// The code point has the Unicode property White_Space.
bool is_white_space(uint32_t c);

// `text` without Unicode white space (White_Space) at either end.
std::string_view trim_space(std::string_view text);

}  // namespace bm
