/*
 * Converts between the program's UTF-8 strings and the NUL-terminated buffers plug-ins use. One
 * pair of functions builds owned buffers to pass in, one reads plug-in memory up to a limit, and
 * one fills a buffer the plug-in supplied. Each pair has a wide and an ANSI form that follow the
 * same rules.
 */
#include "plugins/plugin_strings.h"

#include <algorithm>
#include <cstring>

#include "base/utf8.h"

namespace bm::plugins {

std::vector<WCHAR> wide_z(std::string_view text, size_t min_units) {
  std::u16string units = utf16_lossy(text);
  std::vector<WCHAR> out(units.begin(), units.end());
  out.push_back(0);
  // "ab" with a minimum of 5 gives a, b and three zeros; "abcd" with a minimum of 3 keeps its 5
  // units.
  if (out.size() < min_units) out.resize(min_units, 0);
  return out;
}

std::vector<char> ansi_z(std::string_view bytes, size_t min_bytes) {
  std::vector<char> out(bytes.begin(), bytes.end());
  out.push_back('\0');
  if (out.size() < min_bytes) out.resize(min_bytes, '\0');
  return out;
}

std::string from_wide(const WCHAR* text, size_t max_units) {
  if (text == nullptr) return {};
  // The limit is tested before the unit is read, so text without a terminator is never read past
  // max_units.
  size_t length = 0;
  while (length < max_units && text[length] != 0) ++length;
  std::u16string units(text, text + length);
  return utf8_from_utf16(units);
}

std::string from_ansi(const char* text, size_t max_bytes) {
  if (text == nullptr) return {};
  size_t length = 0;
  while (length < max_bytes && text[length] != '\0') ++length;
  return utf8_lossy(std::string_view(text, length));
}

void write_wide(WCHAR* buffer, int maxlen, std::string_view text) {
  if (buffer == nullptr || maxlen <= 0) return;
  std::u16string units = utf16_lossy(text);
  // With maxlen 4, "hello" is written as "hel" and a terminator. The early return matters here: a
  // maxlen of 0 would wrap to a huge size in this subtraction.
  size_t n = std::min(units.size(), static_cast<size_t>(maxlen) - 1);
  std::copy_n(units.begin(), n, buffer);
  buffer[n] = 0;
}

void write_ansi(char* buffer, int maxlen, std::string_view text) {
  if (buffer == nullptr || maxlen <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(maxlen) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace bm::plugins
