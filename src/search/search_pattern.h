#pragma once
// A compiled regular expression for search: PCRE2 in UTF mode with Unicode
// properties (\b, \w and case-insensitive matching by Unicode rules), JIT
// compiled when the system allows it, with match limits so that no pattern
// can stall a search. A pattern only answers whether it matches; a limit hit
// counts as no match. One pattern belongs to one thread at a time.
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm::search {

struct PatternFlags {
  bool caseless = false;
  bool multiline = false;  // ^ and $ also at line feeds
};

class Pattern {
 public:
  // The compile error text is "<PCRE2 message> at offset <n>".
  static Result<Pattern> compile(std::string_view source, PatternFlags flags);

  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;
  ~Pattern();

  // `subject` must be well-formed UTF-8 (it is not checked again).
  bool found_in(std::string_view subject);

 private:
  struct Impl;
  explicit Pattern(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm::search
