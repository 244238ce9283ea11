// The shared rules of the file-entry record: times, extensions, joined
// paths, and its JSON text.
#include <gtest/gtest.h>

#include "fsops/fsops_entry.h"

namespace bm::fsops {
namespace {

// Checks the helpers that fill a file-entry record, then the two texts written from a list of
// records. The plain JSON text must match the JSON library byte for byte. The packed text stores
// each kind of value in one run across all entries and lists separately only the paths, extensions
// and numbers that its rules cannot rebuild, so the expected strings here fix a format that a
// reader has to undo exactly.
TEST(FsopsEntry, MillisecondsCutAndClampedAtTheEpoch) {
  struct Case {
    int64_t s, ns, ms;
  } cases[] = {
      {0, 0, 0},
      {1, 999'999, 1000},          // sub-millisecond part is cut, not rounded
      {1, 1'999'999, 1001},
      {1700000000, 123'456'789, 1700000000123},
      {-1, 0, 0},                  // before 1970
      {-86400 * 365, 500'000'000, 0},
      {5, 1'000'000'000, 0},       // nanoseconds out of range
  };
  for (auto c : cases) EXPECT_EQ(unix_ms(c.s, c.ns), c.ms) << c.s << "." << c.ns;
}

// A dot at the very start does not begin an extension, so .bashrc has none while .config.json has
// json. Letter case is kept.
TEST(FsopsEntry, ExtensionIsTheTextAfterTheLastDot) {
  struct Case {
    const char* name;
    const char* ext;
  } cases[] = {
      {"archive.tar.gz", "gz"}, {".config.json", "json"}, {".bashrc", ""}, {"notes.", ""},
      {"README", ""},           {"Photo.JPG", "JPG"},     {"a.b", "b"},    {"", ""},
  };
  for (auto c : cases) EXPECT_EQ(name_ext(c.name), c.ext) << c.name;
}

TEST(FsopsEntry, JsonKeysInRecordOrderAndOptionalKeysOnlyWhenSet) {
  // Parsing before comparing proves the text is valid JSON, and the key order checked below
  // survives because the parsed value keeps its keys in the order read.
  auto entry_to_json = [](const FileEntry& entry) {
    std::string text;
    append_entry_json(text, entry);
    return bm::Json::parse(text);
  };
  FileEntry e{"a.txt", "/d/a.txt", false, 12, 34, "txt", false, true};
  EXPECT_EQ(entry_to_json(e).dump(),
            R"({"name":"a.txt","path":"/d/a.txt","isDir":false,"size":12,"modified":34,)"
            R"("ext":"txt","hidden":false,"readonly":true})");
  // The link code is set first, yet cloud must come before link in the text: the order belongs to
  // the writer, not to the assignments.
  e.link = link_code::symbolic;
  e.cloud = cloud_code::online_only;
  EXPECT_EQ(entry_to_json(e).dump().substr(entry_to_json(e).dump().find("\"readonly\"")),
            R"("readonly":true,"cloud":"O","link":"S"})");
}

TEST(FsopsEntry, JsonTextIsWhatTheJsonLibraryWrites) {
  // The entries gather what a hand-written JSON writer can get wrong: quotes, backslashes, control
  // characters with and without short escapes, 0x7F, the largest integers, and Hangul left as
  // UTF-8.
  std::vector<FileEntry> entries = {
      {"q\"uote\\back", "/p/\x01\x1f\x7f", true, 0, -0, "", false, false},
      {"tab\tnl\ncr\rbs\bff\f", "/p/t", false, UINT64_MAX, INT64_MAX, "e", false, true},
      {"\xEA\xB0\x80.txt", "/\xEA\xB0\x80.txt", false, 1, 1, "txt", false, false, "L", "J"},
  };
  std::string text = entries_json_text(entries);
  EXPECT_EQ(bm::Json::parse(text).dump(), text);  // same escapes, valid JSON
  EXPECT_EQ(entries_json_text({}), "[]");
}

TEST(FsopsEntry, PackedTextListsOnlyWhatTheUsualRulesDoNotGive) {
  // Only entry 3 breaks the rules. Its path is not "/d/" plus its name, and its extension is x
  // although its name has no dot, so it appears under paths and exts. The folder sub.d has an
  // empty extension despite its dot and is not listed, because folders have none by rule. In
  // names, odd is cut to od because it shares its final d with sub.d.
  std::vector<FileEntry> entries = {
      {"a.txt", "/d/a.txt", false, 5, 2000, "txt", false, false},
      {".cfg.json", "/d/.cfg.json", false, 0, 1000, "json", true, true},
      {"sub.d", "/d/sub.d", true, 0, 1500, "", false, false},
      {"odd", "/elsewhere/odd", false, 1, 1000, "x", false, false, cloud_code::pinned, link_code::symbolic},
      {"s/b.tar.gz", "/d/s/b.tar.gz", false, 3, 1000, "gz", false, false},
      {"t.d/noext", "/d/t.d/noext", false, 3, 1000, "", false, false},
  };
  EXPECT_EQ(entries_packed_text(entries),
            R"({"n":6,"dir":"/d/","names":"a.txt.cfg.jsonsub.dods/b.tar.gzt.d/noext","shared":"]]]]]]]^]]]]","lengths":"bfb`gf",)"
            R"("flags":"061000","sizes":"b]]^``","mbase":1000,"mtimes":"Oe]?q]]]","wide":[],)"
            R"("paths":[[3,"/elsewhere/odd"]],"exts":[[3,"x"]],"clouds":[[3,"P"]],"links":[[3,"S"]]})");
  EXPECT_EQ(entries_packed_text({}),
            R"({"n":0,"dir":"","names":"","shared":"","lengths":"","flags":"","sizes":"","mbase":0,"mtimes":"","wide":[],)"
            R"("paths":[],"exts":[],"clouds":[],"links":[]})");
  // Lengths count UTF-16 units: Hangul is one each, a character beyond the first plane two.
  std::vector<FileEntry> wide = {{"\xEA\xB0\x80\xF0\x9F\x98\x80", "/w/\xEA\xB0\x80\xF0\x9F\x98\x80", false, 0, 0, "", false, false}};
  EXPECT_NE(entries_packed_text(wide).find(R"("lengths":"`")"), std::string::npos);
}

// Names share their ends with the one before in whole characters (counted in
// UTF-16 units), never splitting one whose bytes partly agree.
TEST(FsopsEntry, PackedNamesHoldOnlyWhatDiffersFromTheNameBefore) {
  // After 사진001.jpg the next name shares 사진00 and .jpg, leaving only 2. 가 and 각 are EA B0 80 and
  // EA B0 81: they agree in two bytes but are different characters, so 각 is written whole. 가 and 뀀
  // agree only in their last byte, and 뀀 is whole too.
  std::vector<FileEntry> entries;
  for (const char* name : {"사진001.jpg", "사진002.jpg", "사진1.jpg", "😀a", "😀b", "x😀", "y😀", "가x", "각x", "가", "뀀"})
    entries.push_back({name, std::string("/d/") + name, false, 0, 0, "", false, false});
  std::string text = entries_packed_text(entries);
  EXPECT_NE(text.find(R"("names":"사진001.jpg21😀abx😀y가x각가뀀","shared":"]]aa_a]]_]]]]_]]]^]]]]",)"), std::string::npos)
      << text;
}

TEST(FsopsEntry, PackedTextGivesNumbersBeyondExactDoublesWhole) {
  // 2^53 - 1 is the largest value up to which a double holds every integer exactly, so entry 0
  // still fits the packed sizes.
  constexpr uint64_t exact = (uint64_t{1} << 53) - 1;
  std::vector<FileEntry> entries = {
      {"a", "/d/a", false, exact, 7, "", false, false},
      {"b", "/d/b", false, UINT64_MAX, 5, "", false, false},
      {"c", "/d/c", false, 1, INT64_MAX, "", false, false},
      {"e\"q", "/d/e\"q", false, 3, 9, "", false, false},
  };
  std::string text = entries_packed_text(entries);
  EXPECT_NE(text.find(R"("names":"abce\"q","shared":"]]]]]]]]","lengths":"^^^`")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("sizes":"7OOOOOOOOO|]]`","mbase":7,"mtimes":"]]]_")"), std::string::npos) << text;
  // Each row is index, size, time, and one number that is too large moves both. Entry 1 therefore
  // takes its time 5 out of the packed times, and mbase is 7, the smallest time left, rather than
  // 5.
  EXPECT_NE(text.find(R"("wide":[[1,18446744073709551615,5],[2,1,9223372036854775807]])"), std::string::npos) << text;
  EXPECT_FALSE(bm::Json::parse(text).is_discarded());
}

}  // namespace
}  // namespace bm::fsops
