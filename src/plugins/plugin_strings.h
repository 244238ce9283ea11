#pragma once
// Strings across the plug-in boundary. Wide exports take NUL-terminated
// UTF-16, ANSI exports the text's UTF-8 bytes and a NUL (no code page).
// Strings coming back are bounded and decoded lossily: an unpaired surrogate
// or an ill-formed UTF-8 sequence becomes U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/plugin_abi.h"

namespace bm::plugins {

// The text as UTF-16 with its terminator, zero-filled up to `min_units`
// units in all (a longer text keeps its own length plus the terminator).
// Ill-formed UTF-8 is replaced first.
std::vector<WCHAR> wide_z(std::string_view text, size_t min_units = 0);
// The bytes with a NUL, zero-filled up to `min_bytes` in all.
std::vector<char> ansi_z(std::string_view bytes, size_t min_bytes = 0);

// Up to the first 0 unit, at most `max_units`; null reads as "".
std::string from_wide(const WCHAR* text, size_t max_units);
// Up to the first NUL, at most `max_bytes`; null reads as "".
std::string from_ansi(const char* text, size_t max_bytes);

// Into a plug-in's output buffer of `maxlen` units or bytes: at most
// maxlen − 1 of them and a terminator; nothing when the buffer is null or
// maxlen is not positive.
void write_wide(WCHAR* buffer, int maxlen, std::string_view text);
void write_ansi(char* buffer, int maxlen, std::string_view text);

// The longest string a plug-in callback may hand us.
inline constexpr size_t kMaxCallbackString = 32768;

}  // namespace bm::plugins
