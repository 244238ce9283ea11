/*
 * Turns the options of a search into compiled criteria and applies those criteria to entry names
 * and file contents. Options read from JSON go through compile_criteria, which fills a name
 * matcher and, when there is text to look for, a text matcher. Needles and substring masks are
 * lower-cased once there, so matching only has to lower-case the name or content side. File bytes
 * must pass through decode_content before the text matcher sees them, because both the pattern
 * engine and the word tests take their input as well-formed UTF-8 without checking it.
 */
#include "search/search_criteria.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

#include "base/utf8.h"
#include "base/text_case.h"
#include "base/text_encoding.h"

namespace bm::search {
namespace {

// Only this many leading bytes are examined for zeros; a zero byte further on does not make a file
// binary.
constexpr size_t kSniffWindow = 8000;
// Characters that compile_mask escapes to keep them literal. It handles '*' and '?' before looking
// here.
constexpr std::string_view kGlobMetacharacters = "\\.+*?()|[]{}^$#&-~";

template <class T>
std::optional<T> optional_field(const bm::Json& record, const char* key) {
  // A missing key and an explicit null both read as no value.
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  return it->get<T>();
}

std::string string_field(const bm::Json& record, const char* key) {
  return optional_field<std::string>(record, key).value_or("");
}

bool bool_field(const bm::Json& record, const char* key) {
  return optional_field<bool>(record, key).value_or(false);
}

// Only line feeds go; spaces and carriage returns stay part of the searched text. A text of
// nothing but line feeds becomes empty, which means no content criterion.
std::string_view without_trailing_line_feeds(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

// The code point at `i` of well-formed UTF-8, and its length.
char32_t code_point_at(std::string_view s, size_t i, size_t* length) {
  // The cast through uint8_t keeps bytes from 0x80 up from being sign-extended. There is no bounds
  // check, so `i` must be at the lead byte of a complete sequence.
  auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<uint8_t>(s[i + k])); };
  char32_t lead = b(0);
  if (lead < 0x80) return *length = 1, lead;
  if (lead < 0xE0) return *length = 2, ((lead & 0x1F) << 6) | (b(1) & 0x3F);
  // For the bytes EA B0 80 this gives 0xA000 | 0xC00 | 0 = U+AC00.
  if (lead < 0xF0) return *length = 3, ((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return *length = 4, ((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// A letter or digit in the Unicode sense (Alphabetic, or a number of any
// kind), or '_'.
bool is_word_character(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  // Catches numbers that are not Alphabetic, such as the superscript two (U+00B2).
  int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Steps back over continuation bytes (10xxxxxx) to the lead byte of the preceding character. The
// start of the text counts as a word boundary.
bool word_character_before(std::string_view s, size_t at) {
  if (at == 0) return false;
  size_t lead = at - 1;
  while (lead > 0 && (static_cast<uint8_t>(s[lead]) & 0xC0) == 0x80) --lead;
  size_t length = 0;
  return is_word_character(code_point_at(s, lead, &length));
}

bool word_character_at(std::string_view s, size_t at) {
  if (at >= s.size()) return false;
  size_t length = 0;
  return is_word_character(code_point_at(s, at, &length));
}

// BOM-less UTF-16LE: zero bytes at odd offsets (the high halves of ASCII)
// and hardly any at even ones.
bool looks_like_utf16le(std::string_view window) {
  // An odd last byte is left out so that window[i + 1] stays in range.
  size_t even_length = window.size() & ~size_t{1};
  size_t zero_odd = 0;
  size_t zero_even = 0;
  for (size_t i = 0; i < even_length; i += 2) {
    zero_even += window[i] == '\0';
    zero_odd += window[i + 1] == '\0';
  }
  // Zeros must fill at least 60% of the odd offsets and less than 10% of the even ones. A window
  // of 8000 bytes needs 2400 or more odd zeros and fewer than 400 even ones.
  return 10 * zero_odd >= 3 * even_length && 10 * zero_even < window.size() / 2;
}

bool is_ascii(std::string_view text) {
  size_t i = 0;
  // Tests eight bytes at once: the mask picks the top bit of each byte, which ASCII never sets.
  // The memcpy allows reading from an unaligned address.
  for (uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<uint8_t>(text[i]) >= 0x80) return false;
  }
  return true;
}

char lower_ascii_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The returned view points into `storage`, so it holds only until the caller changes or destroys
// that string.
std::string_view keep(std::string& storage, std::string text) {
  storage = std::move(text);
  return storage;
}

}  // namespace

SearchOptions options_from_json(const bm::Json& record) {
  SearchOptions o;
  o.name = string_field(record, "name");
  o.name_regex = bool_field(record, "nameRegex");
  o.text = string_field(record, "text");
  o.text_regex = bool_field(record, "textRegex");
  o.case_sensitive = bool_field(record, "caseSensitive");
  o.whole_words = bool_field(record, "wholeWords");
  o.invert_text = bool_field(record, "invertText");
  o.min_size = optional_field<uint64_t>(record, "minSize");
  o.max_size = optional_field<uint64_t>(record, "maxSize");
  o.newer_than = optional_field<int64_t>(record, "newerThan");
  o.older_than = optional_field<int64_t>(record, "olderThan");
  o.max_depth = optional_field<uint32_t>(record, "maxDepth");
  return o;
}

bool Mask::matches(std::string_view name, std::string_view lower_name) {
  // Only substring masks use the lowered name; a glob is compiled caseless and takes the name as
  // it is.
  if (auto* text = std::get_if<std::string>(&kind_)) return lower_name.find(*text) != std::string_view::npos;
  return std::get<Pattern>(kind_).found_in(name);
}

bool NameMatcher::any_matches(std::vector<Mask>& masks, std::string_view name) {
  if (masks.empty()) return false;
  std::string lower;
  bool lowered = false;
  for (Mask& mask : masks) {
    // The name is lower-cased at most once per call, and not at all if no substring mask is
    // reached.
    if (mask.is_substring() && !lowered) {
      lower = lower_full(name);
      lowered = true;
    }
    if (mask.matches(name, lower)) return true;
  }
  return false;
}

bool NameMatcher::matches(std::string_view name) {
  if (pattern) return pattern->found_in(name);
  // Exclusion is tested first, so a name on both lists is refused. With no include masks, whatever
  // is not excluded matches.
  if (any_matches(exclude, name)) return false;
  return include.empty() || any_matches(include, name);
}

bool NameMatcher::excludes_folder(std::string_view name) { return any_matches(excluded_folders, name); }

// Looks at the characters on both sides of each occurrence and goes on after a rejected one. For
// "cat" in "cats cat", the hit at 0 fails on the 's', the search resumes at 3, and the hit at 5
// succeeds.
bool contains_whole_word(std::string_view haystack, std::string_view needle) {
  size_t from = 0;
  while (from <= haystack.size()) {
    size_t start = haystack.find(needle, from);
    if (start == std::string_view::npos) return false;
    size_t end = start + needle.size();
    if (!word_character_before(haystack, start) && !word_character_at(haystack, end)) return true;
    // An occurrence overlapping a rejected one is not examined.
    from = start + std::max<size_t>(needle.size(), 1);
  }
  return false;
}

// Follows the next lower-case and upper-case place of the first letter separately and tries the
// nearer one. For "ab" in "aXAb", place 0 fails on the 'X', then place 2 matches.
bool contains_ignoring_ascii_case(std::string_view text, std::string_view lower_needle) {
  if (lower_needle.empty()) return true;
  if (lower_needle.size() > text.size()) return false;
  const char first = lower_needle.front();
  const char first_upper = upper_ascii_char(first);
  // Cannot wrap around, since the needle is known to fit by now.
  const size_t last_start = text.size() - lower_needle.size();
  // The next place of the first letter in either case, found by memchr.
  auto next = [&](char c, size_t from) {
    const void* at = std::memchr(text.data() + from, c, last_start + 1 - from);
    return at == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(at) - text.data());
  };
  size_t lower_at = next(first, 0);
  // A first character without an upper-case form needs no second scan; npos, the largest value,
  // then loses every std::min.
  size_t upper_at = first_upper == first ? std::string_view::npos : next(first_upper, 0);
  while (lower_at != std::string_view::npos || upper_at != std::string_view::npos) {
    const size_t start = std::min(lower_at, upper_at);
    size_t k = 1;
    while (k < lower_needle.size() && lower_ascii_char(text[start + k]) == lower_needle[k]) ++k;
    if (k == lower_needle.size()) return true;
    if (start == last_start) return false;
    // Only the scan that supplied `start` moves on; the other already points further ahead.
    if (start == lower_at) lower_at = next(first, start + 1);
    if (start == upper_at) upper_at = next(first_upper, start + 1);
  }
  return false;
}

bool TextMatcher::is_hit(std::string_view text) {
  bool found;
  if (pattern) {
    found = pattern->found_in(text);
  } else if (!case_sensitive && !whole_words && is_ascii(text)) {
    // Lower-casing plain ASCII changes A-Z alone: compare in place rather
    // than copy the text.
    found = contains_ignoring_ascii_case(text, needle);
  } else {
    std::string lowered;
    std::string_view haystack = text;
    // The view is taken from `lowered`, not from the temporary, and so stays valid for the search
    // below.
    if (!case_sensitive) haystack = lowered = lower_full(text);
    found = whole_words ? contains_whole_word(haystack, needle) : haystack.find(needle) != std::string_view::npos;
  }
  return found != invert;
}

// A quote does not end an item, so a" "b gives the single item a b, and an unclosed quote runs to
// the end of the side.
std::vector<std::string> split_mask_list(std::string_view side) {
  std::vector<std::string> items;
  std::string current;
  bool quoted = false;
  auto finish = [&] {
    if (!current.empty()) items.push_back(std::move(current));
    // A moved-from string has unspecified content, so it is cleared before the next item.
    current.clear();
  };
  for (char c : side) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == ',' || c == ';' || c == '\t')) {
      finish();
    } else {
      current += c;
    }
  }
  finish();
  return items;
}

// The mask a?.txt becomes ^a.\.txt$, anchored because a glob covers the whole name. Bytes of
// non-ASCII characters are copied unchanged, as the escaped characters are all ASCII.
Result<Mask> compile_mask(std::string_view mask) {
  if (mask.find_first_of("*?") == std::string_view::npos) return Mask(lower_full(mask));
  std::string source = "^";
  for (char c : mask) {
    if (c == '*') {
      source += ".*";
    } else if (c == '?') {
      source += '.';
    } else {
      if (kGlobMetacharacters.find(c) != std::string_view::npos) source += '\\';
      source += c;
    }
  }
  source += '$';
  auto glob = Pattern::compile(source, {.caseless = true});
  if (!glob) return Error::msg("마스크 오류: " + glob.message());
  return Mask(std::move(glob).value());
}

namespace {

Status compile_mask_list(std::string_view list, NameMatcher& matcher) {
  size_t bar = list.find('|');
  // Without a bar, find gives npos and the whole list is the include side.
  std::string_view include_side = list.substr(0, bar);
  std::string_view exclude_side = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
  for (const auto& item : split_mask_list(include_side)) {
    auto mask = compile_mask(item);
    if (!mask) return mask.error();
    matcher.include.push_back(std::move(mask).value());
  }
  for (const auto& item : split_mask_list(exclude_side)) {
    // Dropping the backslash would leave an empty substring mask, which is found in every name.
    if (item == "\\") continue;
    bool folder = item.size() > 1 && item.back() == '\\';
    auto mask = compile_mask(folder ? std::string_view(item).substr(0, item.size() - 1) : item);
    if (!mask) return mask.error();
    (folder ? matcher.excluded_folders : matcher.exclude).push_back(std::move(mask).value());
  }
  return {};
}

}  // namespace

Result<Criteria> compile_criteria(const SearchOptions& options) {
  Criteria criteria;
  std::string_view name = trim_space(options.name);
  if (!name.empty() && options.name_regex) {
    auto pattern = Pattern::compile(name, {.caseless = true});
    if (!pattern) return Error::msg("정규식 오류: " + pattern.message());
    criteria.name.pattern = std::move(pattern).value();
  } else if (!name.empty()) {
    if (auto compiled = compile_mask_list(name, criteria.name); !compiled) return compiled.error();
  }

  // Unlike the name, the text is not trimmed of spaces, which may be part of what is sought.
  std::string_view text = without_trailing_line_feeds(options.text);
  if (!text.empty()) {
    TextMatcher& matcher = criteria.text.emplace();
    matcher.case_sensitive = options.case_sensitive;
    matcher.whole_words = options.whole_words;
    matcher.invert = options.invert_text;
    if (options.text_regex) {
      // The group makes \b apply to the whole pattern: without it, cat|dog would become
      // \bcat|dog\b and match "catalog".
      std::string source = options.whole_words ? "\\b(?:" + std::string(text) + ")\\b" : std::string(text);
      auto pattern = Pattern::compile(source, {.caseless = !options.case_sensitive, .multiline = true});
      if (!pattern) return Error::msg("내용 정규식 오류: " + pattern.message());
      matcher.pattern = std::move(pattern).value();
    } else {
      matcher.needle = options.case_sensitive ? std::string(text) : lower_full(text);
    }
  }

  // Exclude masks, a depth limit or the text flags alone do not make a search, so a name of just
  // |*.tmp is answered with the error below.
  bool non_empty = criteria.text || criteria.name.pattern || !criteria.name.include.empty() || options.min_size ||
                   options.max_size || options.newer_than || options.older_than;
  if (!non_empty) return Error::msg("검색 조건이 비어 있습니다");
  return criteria;
}

std::optional<std::string_view> decode_content(std::string_view bytes, std::string& storage) {
    // An empty file is empty text rather than binary, so an inverted text criterion can still hit
    // it.
    if (bytes.empty()) return std::string_view();
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return keep(storage, decode_text(TextEncoding::Utf8, bytes.substr(3)).text);
  }
  // The byte order marks are tested before the zero-byte check, since UTF-16 text usually contains
  // zeros.
  if (bytes.starts_with("\xFF\xFE")) {
    return keep(storage, decode_with_bom(TextEncoding::Utf16Le, bytes.substr(2)).text);
  }
  if (bytes.starts_with("\xFE\xFF")) {
    return keep(storage, decode_with_bom(TextEncoding::Utf16Be, bytes.substr(2)).text);
  }
  std::string_view window = bytes.substr(0, kSniffWindow);
  if (std::memchr(window.data(), 0, window.size()) != nullptr) {
    // The four bytes 'h' 0 'i' 0 pass as UTF-16LE: two odd zeros give 20 >= 12, and no even ones
    // give 0 < 2.
    if (bytes.size() <= 3 || !looks_like_utf16le(window)) return std::nullopt;
    return keep(storage, decode_text(TextEncoding::Utf16Le, bytes).text);
  }
  // No copy is made here, so the result lives only as long as the caller's bytes.
  if (is_valid_utf8(bytes)) return bytes;
  // Whatever has no zero in the window and is not valid UTF-8 is read as EUC-KR, not reported as
  // binary.
  return keep(storage, decode_text(TextEncoding::EucKr, bytes).text);
}

}  // namespace bm::search
