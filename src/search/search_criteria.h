#pragma once
// What a search looks for: its options, the name and content criteria
// compiled once per search, and the tests applied to every entry. Nothing
// here touches the file system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "search/search_pattern.h"

namespace bm::search {

struct SearchOptions {
  std::string name;
  bool name_regex = false;
  std::string text;
  bool text_regex = false;
  bool case_sensitive = false;
  bool whole_words = false;
  bool invert_text = false;
  std::optional<uint64_t> min_size;
  std::optional<uint64_t> max_size;
  std::optional<int64_t> newer_than;
  std::optional<int64_t> older_than;
  std::optional<uint32_t> max_depth;
};

// The record as the argument reader hands it over: an object with every
// field, absent ones null.
SearchOptions options_from_json(const bm::Json& record);

// One mask of a mask list: a substring of the name (either letter case), or
// a glob with '*' and '?' matched against the whole name.
class Mask {
 public:
  explicit Mask(std::string lower_text) : kind_(std::move(lower_text)) {}
  explicit Mask(Pattern glob) : kind_(std::move(glob)) {}
  // `lower_name` is `name` lower-cased (substring masks compare with it).
  bool matches(std::string_view name, std::string_view lower_name);
  bool is_substring() const { return std::holds_alternative<std::string>(kind_); }

 private:
  std::variant<std::string, Pattern> kind_;
};

class NameMatcher {
 public:
  std::optional<Pattern> pattern;  // replaces the lists when set
  std::vector<Mask> include;
  std::vector<Mask> exclude;
  std::vector<Mask> excluded_folders;

  // `name` is an entry's own name as UTF-8 (never a path).
  bool matches(std::string_view name);
  // Whether the walk keeps out of a folder of this name.
  bool excludes_folder(std::string_view name);
  bool is_empty() const { return !pattern && include.empty() && exclude.empty(); }

 private:
  bool any_matches(std::vector<Mask>& masks, std::string_view name);
};

class TextMatcher {
 public:
  std::optional<Pattern> pattern;
  std::string needle;  // lower-cased unless case-sensitive
  bool case_sensitive = false;
  bool whole_words = false;
  bool invert = false;

  // Whether a file whose decoded content is `text` is a hit (inversion
  // included).
  bool is_hit(std::string_view text);
};

struct Criteria {
  NameMatcher name;
  std::optional<TextMatcher> text;
};

// Compiles the options' criteria, or answers the first error in the order
// name pattern / masks, content pattern, empty search.
Result<Criteria> compile_criteria(const SearchOptions& options);

// One side of a mask list cut into its items: '"' toggles quoting (and is
// dropped); outside quotes space, ',', ';' and tab end an item; empty items
// are dropped.
std::vector<std::string> split_mask_list(std::string_view side);

// A mask without '*' or '?' is a substring mask; otherwise a glob.
Result<Mask> compile_mask(std::string_view mask);

// A file's whole content as text, or nothing when it is binary. The text is
// `bytes` itself when they are already plain UTF-8, else held in `storage`.
std::optional<std::string_view> decode_content(std::string_view bytes, std::string& storage);

// Whether `lower_needle` occurs in `text` when A-Z of `text` are taken as
// a-z (what searching its ASCII lower-casing for the needle answers).
bool contains_ignoring_ascii_case(std::string_view text, std::string_view lower_needle);

// Whether `needle` occurs in `haystack` as a whole word: the characters
// around it are not letters, digits or '_'.
bool contains_whole_word(std::string_view haystack, std::string_view needle);

}  // namespace bm::search
