/*
 * Lower-cases text and compares names without regard to ASCII case. Pure ASCII goes straight
 * through the byte-wise form; other text is repaired, widened to UTF-16, lower-cased by ICU and
 * narrowed again, with the byte-wise form as the fallback when a step fails. The comparisons use
 * the byte-wise form alone, so letters such as É and é stay different.
 */
#include "base/text_case.h"

#include <unicode/ustring.h>

#include <vector>

#include "base/utf8.h"

namespace bm {

std::string lower_full(std::string_view text) {
  // Plain ASCII needs no tables (search lower-cases every name it tests).
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return lower_ascii(text);
  std::string valid = utf8_lossy(text);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // With no buffer this call only measures, and it leaves an overflow error in `status`. ICU
  // functions return at once on a failed status, so it is reset before each real call.
  u_strFromUTF8(nullptr, 0, &length, valid.data(), static_cast<int32_t>(valid.size()), &status);
  std::vector<UChar> wide(static_cast<size_t>(length) + 1);
  status = U_ZERO_ERROR;
  u_strFromUTF8(wide.data(), length + 1, &length, valid.data(), static_cast<int32_t>(valid.size()), &status);
  if (U_FAILURE(status)) return lower_ascii(valid);
  status = U_ZERO_ERROR;
  // Measured anew because lower-casing can change the length: U+0130 is one unit, its lower-case
  // form two.
  int32_t lower_length = u_strToLower(nullptr, 0, wide.data(), length, "", &status);
  std::vector<UChar> lower(static_cast<size_t>(lower_length) + 1);
  status = U_ZERO_ERROR;
  u_strToLower(lower.data(), lower_length + 1, wide.data(), length, "", &status);
  if (U_FAILURE(status)) return lower_ascii(valid);
  std::string out;
  status = U_ZERO_ERROR;
  int32_t out_length = 0;
  u_strToUTF8(nullptr, 0, &out_length, lower.data(), lower_length, &status);
  out.resize(static_cast<size_t>(out_length));
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), out_length, &out_length, lower.data(), lower_length, &status);
  // `out` has no room for a terminating zero, which ICU reports as a warning although the text is
  // complete.
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return lower_ascii(valid);
  return out;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && lower_ascii(a) == lower_ascii(b);
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace bm
