// The criteria of a search: compile errors, the mask grammar, the name test,
// the decoding of file contents and the content test.
#include "search/search_criteria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text_case.h"

namespace bm::search {
namespace {

// Gives "ok" or the error message, so that success and failure can be compared as plain text.
std::string compile_error(SearchOptions o) {
  auto c = compile_criteria(o);
  return c ? "ok" : c.message();
}

SearchOptions named(std::string name, bool regex = false) {
  SearchOptions o;
  o.name = std::move(name);
  o.name_regex = regex;
  return o;
}

TEST(SearchCriteria, ErrorsComeInTheOrderOfTheCompileSteps) {
  EXPECT_EQ(compile_error(named("")), "검색 조건이 비어 있습니다");
  // The ideographic space U+3000 counts as blank too, not just the ASCII ones.
  EXPECT_EQ(compile_error(named(" \t\u3000")), "검색 조건이 비어 있습니다");
  EXPECT_EQ(compile_error(named("|*.tmp")), "검색 조건이 비어 있습니다");  // excludes alone
  EXPECT_EQ(compile_error(named("a")), "ok");
  EXPECT_EQ(compile_error(named("(unclosed", true)).rfind("정규식 오류: ", 0), 0u);

  SearchOptions text;
  text.text = "\n\n";  // only line feeds: no content criterion
  EXPECT_EQ(compile_error(text), "검색 조건이 비어 있습니다");
  // The name is still empty here, so the broken content pattern is the first error met. Once the
  // name is broken as well, its error hides this one.
  text.text = "[z-a";
  text.text_regex = true;
  EXPECT_EQ(compile_error(text).rfind("내용 정규식 오류: ", 0), 0u);
  text.name = "(";
  text.name_regex = true;
  EXPECT_EQ(compile_error(text).rfind("정규식 오류: ", 0), 0u);  // the name comes first

  SearchOptions sized;
  // A minimum size of 0 is a criterion because it is set, although it shuts out no file.
  sized.min_size = 0;
  EXPECT_EQ(compile_error(sized), "ok");
  SearchOptions depth_only;
  // A depth limit and the whole-word switch only shape a search. Without something to look for
  // they leave it empty.
  depth_only.max_depth = 1;
  depth_only.whole_words = true;
  EXPECT_EQ(compile_error(depth_only), "검색 조건이 비어 있습니다");
}

TEST(SearchCriteria, MaskListsSplitAtSeparatorsOutsideQuotes) {
  using Items = std::vector<std::string>;
  // A separator inside quotes belongs to the item. Quotes in the middle of an item are dropped and
  // join their text to the rest, so x"y z"w is the one item "xy zw". Empty items vanish, even
  // quoted ones. The bar and the line feed do not separate.
  EXPECT_EQ(split_mask_list("a.txt,\"my notes\" ;report"), (Items{"a.txt", "my notes", "report"}));
  EXPECT_EQ(split_mask_list(" ,;\t\"\" "), Items{});
  EXPECT_EQ(split_mask_list("x\"y z\"w"), Items{"xy zw"});
  EXPECT_EQ(split_mask_list("b|c\nd"), Items{"b|c\nd"});
}

TEST(SearchCriteria, NameTestTable) {
  struct Case {
    std::string criterion;
    bool regex;
    std::string name;
    bool passes;
  };
  // A mask without wildcards passes anywhere in the name, while one with * or ? must cover the
  // whole name: "note" passes "note1.txt.bak" but "note?.txt" does not. One matching mask of a
  // list is enough. The first bar starts the exclude side and later bars are plain text. Letter
  // case is ignored, in regular expressions and beyond ASCII too.
  const Case cases[] = {
      {"a b", false, "XAX", true},
      {"a b", false, "b.txt", true},
      {"a b", false, "cd", false},
      {"note?.txt", false, "NOTE1.TXT", true},
      {"note?.txt", false, "note1.txt.bak", false},
      {"note", false, "note1.txt.bak", true},
      {"*", false, "anything at all", true},
      {"*", false, "line\nfeed", false},
      {"|*.tmp", false, "x.tmp", false},
      {"|*.tmp", false, "x.txt", true},
      {"a|b|c", false, "a", true},
      {"a|b|c", false, "ab|cd", false},  // one exclude mask "b|c", a substring
      {"a|b|c", false, "abc", true},
      {"[a].txt*", false, "[A].TXT1", true},  // brackets are plain characters
      {"[a].txt*", false, "a.txt", false},
      {"a+b?", false, "a+bc", true},
      {"a+b?", false, "aab", false},
      {"file(1)*", false, "file(1) copy", true},
      {"~$*", false, "~$doc.docx", true},
      {"#?#*&-", false, "#1#x&-", true},
      {"a\\b*", false, "a\\b.txt", true},  // a backslash too
      {"{x}*", false, "{X}y", true},
      {"\"my notes\"", false, "All My Notes.md", true},
      {"보고서", false, "2024 보고서.hwp", true},
      {"ÄBC", false, "xäbc.txt", true},
      {"*.TXT|\"old copy\"", false, "Old Copy.txt", false},
      {"^rep.*\\d$", true, "Report7", true},
      {"^rep.*\\d$", true, "Report7.bak", false},
      {"é", true, "CAFÉ", true},
      {"*|build\\", false, "build", true},  // excluded folders are no name test
      {"*|\\", false, "x", true},           // a lone backslash is ignored
  };
  for (const Case& c : cases) {
    SearchOptions o = named(c.criterion, c.regex);
    o.min_size = 0;  // so that an exclude side alone is no empty search
    auto criteria = compile_criteria(o);
    ASSERT_TRUE(criteria) << c.criterion;
    EXPECT_EQ(criteria.value().name.matches(c.name), c.passes) << c.criterion << " / " << c.name;
  }
}

TEST(SearchCriteria, ExcludedFoldersAreSubstringMasksOfTheExcludeSide) {
  // A trailing backslash turns an exclude mask into a folder mask. The exclude side holds three
  // items: "build\" goes to the folders, the lone backslash is dropped and "*.o" stays a name
  // mask, which gives the three counts of 1.
  auto criteria = compile_criteria(named("*.c | build\\ \\ *.o"));
  ASSERT_TRUE(criteria);
  NameMatcher& m = criteria.value().name;
  EXPECT_EQ(m.include.size(), 1u);
  EXPECT_EQ(m.exclude.size(), 1u);
  EXPECT_EQ(m.excluded_folders.size(), 1u);
  // The folder mask is a substring test that ignores case, so "build" is found inside "MyBuild-2".
  EXPECT_TRUE(m.excludes_folder("MyBuild-2"));
  EXPECT_FALSE(m.excludes_folder("src"));
  EXPECT_FALSE(m.matches("x.o"));
}

// Good for ASCII only: each character becomes its own byte followed by a zero byte, with no byte
// order mark.
std::string utf16le(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The flags have defaults so that a row can stop after its last one that matters. They are given
// by position: regex, case-sensitive, whole words, invert.
struct ContentCase {
  std::string label;
  std::string criterion;
  std::string content;
  bool hit;
  bool regex = false;
  bool case_sensitive = false;
  bool whole_words = false;
  bool invert = false;
};

TEST(SearchCriteria, ContentTestTable) {
  // The needle starts after 5001 characters, at byte 10002, so recognising the encoding from the
  // start of the file is not enough; the rest has to be decoded as well.
  const std::string big_utf16 = utf16le(std::string(5000, 'x') + " needle");
  // Contents with a zero byte are given an explicit length, since a plain literal would end at the
  // zero. The UTF-8 mark is a literal of its own because the letters a, b and c after it would be
  // read as more hex digits.
  const ContentCase cases[] = {
      {"plain", "hello", "say HELLO there", true},
      {"case-sensitive", "hello", "say HELLO there", false, false, true},
      {"whole word later", "cat", "concat cat", true, false, false, true},
      {"whole word before a hyphen", "cat", "cat-like", true, false, false, true},
      {"underscore joins words", "cat", "cat_food", false, false, false, true},
      {"Hangul before Latin", "cat", "고양이cat", false, false, false, true},
      {"Hangul after Latin", "cat", "cat고양이", false, false, false, true},
      {"digits join words", "cat", "cat9", false, false, false, true},
      {"overlap not examined", "aa", "aaa", false, false, false, true},
      {"regex whole word", "cat", "a cat.", true, true, false, true},
      {"regex whole word rejects _", "cat", "cat_food", false, true, false, true},
      {"regex multiline", "^second$", "first\nsecond\nthird", true, true},
      {"regex caseless by default", "HÉ+", "hééé", true, true},
      {"regex dot stops at line feed", "a.b", "a\nb", false, true},
      {"trailing spaces are kept", "cat ", "cat", false},
      {"trailing line feeds go", "cat\n\n", "cat", true},
      {"invert: absent is a hit", "zzz", "abc", true, false, false, false, true},
      {"invert: present is none", "zzz", "a zzz", false, false, false, false, true},
      {"binary is never a hit", "abc", std::string("abc\0def", 7) + std::string(20, 'q'), false},
      {"binary, inverted", "zzz", std::string("abc\0def", 7) + std::string(20, 'q'), false, false, false, false, true},
      {"tiny file with a zero", "a", std::string("a\0", 2), false, false, false, false, false},
      {"tiny file with a zero, inverted", "z", std::string("a\0", 2), false, false, false, false, true},
      {"UTF-16LE without a mark", "needle", utf16le("hay needle hay"), true},
      {"UTF-16LE past the window", "needle", big_utf16, true},
      {"UTF-16LE with a mark", "ab", "\xFF\xFE" + utf16le("xab"), true},
      {"UTF-16BE with a mark", "ab", std::string("\xFE\xFF\0a\0b", 6), true},
      {"UTF-8 with a mark", "abc", "\xEF\xBB\xBF" "abc", true},
      {"EUC-KR", "한글", "\xC7\xD1\xB1\xDB text", true},
      {"EUC-KR, case-insensitive Latin", "TEXT", "\xC7\xD1\xB1\xDB text", true},
      {"empty file, inverted", "x", "", true, false, false, false, true},
  };
  for (const ContentCase& c : cases) {
    SearchOptions o;
    o.text = c.criterion;
    o.text_regex = c.regex;
    o.case_sensitive = c.case_sensitive;
    o.whole_words = c.whole_words;
    o.invert_text = c.invert;
    auto criteria = compile_criteria(o);
    ASSERT_TRUE(criteria) << c.label;
    std::string storage;
    auto text = decode_content(c.content, storage);
    // Content that cannot be decoded as text is no hit before the matcher is asked. That is why a
    // binary file is no hit even when the test is inverted, while an empty file, which does
    // decode, is one.
    bool hit = text && criteria.value().text->is_hit(*text);
    EXPECT_EQ(hit, c.hit) << c.label;
  }
}

// Plain ASCII text is searched in place for a needle in any case; the answer
// must be what searching the text's full lower-casing gives, for every pair
// of texts and needles, ASCII or not.
TEST(SearchCriteria, AnyCaseNeedleIsFoundAsInTheLoweredText) {
  // Each of the 5000 letters n could start the needle, so the search meets that many false starts
  // before the real match at the very end.
  const std::string long_tail = std::string(5000, 'n') + "NeedlE";
  const std::vector<std::string> texts = {
      "", "n", "N", "Needle", "xxNEEDLe", "neeDLE at end NEEDLE", "nee", "nnneedle", "nEEDL",
      "abcNeEdLeX", long_tail, "the \u212A sign",  // KELVIN SIGN lower-cases to k
      "\u00C9COLE \u00E9cole", "stra\u00DFe STRASSE", "\u0130stanbul", "\uACE0\uC591\uC774 CAT", "tab\tCAT\n",
      "@[`{ AZ az",
  };
  const std::vector<std::string> needles = {
      "needle", "e", "N", "NEEDLE", "k", "\u212A", "\u00E9cole", "\u00DF", "cat", "i\u0307", "eedl", "ee",
      "needlee", "[`", "@", "z", "Z",
  };
  for (const std::string& needle : needles) {
    SearchOptions o;
    o.text = needle;
    auto criteria = compile_criteria(o);
    ASSERT_TRUE(criteria);
    const std::string lower_needle = lower_full(needle);
    for (const std::string& text : texts) {
      // The expected answer comes from the simple way, lower-casing both sides in full and
      // searching, so no pair needs a hand-written result.
      const bool expected = lower_full(text).find(lower_needle) != std::string::npos;
      EXPECT_EQ(criteria.value().text->is_hit(text), expected) << needle << " in " << text;
      bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      // The in-place search is compared only for ASCII texts, and it takes the needle already
      // lower-cased. The needle itself may still be non-ASCII, in which case it is not found.
      if (ascii) {
        EXPECT_EQ(contains_ignoring_ascii_case(text, lower_needle), expected) << needle << " in " << text;
      }
    }
  }
}

TEST(SearchCriteria, AHugeTextWithManyStartsIsStillSearchedToTheEnd) {
  // Every position is a possible start; the match limit must not cut the
  // scan short.
  std::string text(16 * 1024 * 1024 - 2, 'a');
  // The only digit is the last byte of 16 MiB. Every earlier start takes up to four letters, finds
  // no digit and fails, so a limit counted over the whole scan would run out before the match.
  text += "a1";
  SearchOptions o;
  o.text = "[a-z]{1,4}\\d";
  o.text_regex = true;
  auto criteria = compile_criteria(o);
  ASSERT_TRUE(criteria);
  EXPECT_TRUE(criteria.value().text->is_hit(text));
}

TEST(SearchCriteria, ABacktrackingPatternGivesUpAsNotFound) {
  SearchOptions o;
  // A run of n letters can be split into a and aa in a number of ways that grows like the
  // Fibonacci numbers, and with no c in the text each of them fails. Trying them all for 5000
  // letters would not end in practice, so the matcher has to give up, and that counts as no hit.
  o.text = "(a|aa)*c";
  o.text_regex = true;
  auto criteria = compile_criteria(o);
  ASSERT_TRUE(criteria);
  EXPECT_FALSE(criteria.value().text->is_hit(std::string(5000, 'a')));
}

}  // namespace
}  // namespace bm::search
