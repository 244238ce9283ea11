#pragma once
// Letter case of text: full Unicode lower-casing (ICU) and the ASCII-only
// forms used where names must compare byte for byte apart from A–Z.
#include <string>
#include <string_view>

namespace bm {

// Full Unicode lower-casing (ill-formed UTF-8 is replaced first).
std::string lower_full(std::string_view text);

// ASCII letters lower-cased byte by byte; every other byte kept.
std::string lower_ascii(std::string_view text);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);

}  // namespace bm
