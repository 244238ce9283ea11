#pragma once
// Small text helpers shared by the version-control code.
#include <cstdint>
#include <string>
#include <string_view>

namespace bm::vcs {

// Full Unicode lower-casing (ill-formed UTF-8 is replaced first).
std::string lower_full(std::string_view text);

// ASCII letters lower-cased byte by byte; every other byte kept.
std::string lower_ascii(std::string_view text);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);

void append_utf8(std::string& out, uint32_t code_point);

// Every '\' turned to '/', then trailing '/' removed.
std::string normalise_slashes(std::string_view path);

}  // namespace bm::vcs
