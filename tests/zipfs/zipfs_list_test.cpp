// Listing: every entry in central-directory order, names decoded and
// normalised, DOS times read as UTC, and the reader's failures as messages.
#include <gtest/gtest.h>

#include "support/packed_listing.h"
#include "zipcd.h"
#include "zipfs/zipfs.h"
#include "zipfs_fixture.h"

namespace bm::zipfs {
namespace {

using test::fixture;

// Most tests pass a fixture archive through list_archive and rows_of, then compare whole rows with
// literal ones, so a missing, extra or misplaced entry fails just as a wrong field does. The
// command's reply is held against list_archive's own answer instead of literals, so that check
// relies on the listing tests for correct values. The windowed reader is likewise measured against
// a plain source over the same bytes. Fixtures are read in place because nothing here changes
// them.
struct Row {
  std::string path;
  uint64_t size;
  int64_t modified;
  bool is_dir;
  bool operator==(const Row&) const = default;
  friend void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.path << ", " << r.size << ", " << r.modified << ", " << r.is_dir << "}";
  }
};

// A failed listing is recorded as a test failure but still returns an empty vector, so callers
// that index the rows must assert the count first. The packed size is dropped here; the reply and
// JSON tests cover it.
std::vector<Row> rows_of(const std::string& archive) {
  auto listing = list_archive(archive);
  EXPECT_TRUE(listing.ok()) << (listing ? "" : listing.message());
  std::vector<Row> rows;
  if (listing) {
    for (const auto& e : listing.value()) rows.push_back({e.path, e.size, e.modified, e.is_dir});
  }
  return rows;
}

// The seconds are even, so the two-second steps of DOS times keep them exactly. Read as Seoul
// time, the same fields would give a value 32400000 ms (nine hours) smaller.
constexpr int64_t kMarch15 = 1710506096000;  // 2024-03-15 12:34:56 UTC

class ZipList : public test::ZipTest {};

TEST_F(ZipList, NormalisesNamesAndKeepsOrder) {
  // The order is not alphabetical: abs/x.txt stands before a/b/c.txt, so sorting the listing would
  // fail here. The folder row has no trailing slash and is told apart by is_dir alone.
  // 315532800000 is 1980-01-01 00:00:00 UTC, the earliest DOS date.
  std::vector<Row> expected = {
      {"docs", 0, kMarch15, true},
      {"docs/readme.txt", 8, kMarch15, false},
      {"docs/win.txt", 19, kMarch15, false},
      {"docs/sub/deep.txt", 5, kMarch15, false},
      {"docs2/c.txt", 2, kMarch15, false},
      {"abs/x.txt", 9, kMarch15, false},
      {"a/b/c.txt", 4, 315532800000, false},
      {"top.txt", 10, kMarch15, false},
  };
  EXPECT_EQ(rows_of(fixture("basic.zip")), expected);
}

TEST_F(ZipList, DosTimesAreUtcAndInvalidOnesAreZero) {
  // An impossible date or time gives 0 but keeps its entry in the list. 1981 had no 29 February,
  // so that row is 0, while 1984 did and gives 446860800000, midnight UTC of that day.
  // 946684858000 is 2000-01-01 00:00:58 UTC.
  std::vector<Row> expected = {
      {"zero.txt", 0, 0, false},
      {"feb29-1981.txt", 0, 0, false},
      {"feb29-1984.txt", 0, 446860800000, false},
      {"sixty.txt", 0, 946684858000, false},
      {"sixtytwo.txt", 0, 0, false},
      {"hour24.txt", 0, 0, false},
  };
  EXPECT_EQ(rows_of(fixture("dates.zip")), expected);
}

TEST_F(ZipList, DecodesNamesByTheirFlag) {
  auto rows = rows_of(fixture("names.zip"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].path, "caf\u00e9.txt");                // CP437 without the UTF-8 flag
  EXPECT_EQ(rows[1].path, "\u255f\u2564\u2592\u2588.txt");  // EUC-KR bytes read as CP437
  EXPECT_EQ(rows[2].path, "\ud55c\uae00-flagged.txt");      // the Unicode path field wins
  EXPECT_EQ(rows[3].path, "utf8-\u00e9.txt");
}

TEST_F(ZipList, DuplicatesAndEncryptedEntriesAreListed) {
  auto dup = rows_of(fixture("dup.zip"));
  // Entries sharing a path are not merged: same.txt keeps both its places, first and last of
  // three.
  ASSERT_EQ(dup.size(), 3u);
  EXPECT_EQ(dup[0].path, "same.txt");
  EXPECT_EQ(dup[2].path, "same.txt");
  for (const char* name : {"trad.zip", "aes128.zip", "aes256.zip"}) {
    auto rows = rows_of(fixture(name));
    ASSERT_EQ(rows.size(), 2u) << name;
    // The secret may stand in either place. If neither row has that path, the second is taken and
    // the path check below fails.
    const Row& secret = rows[0].path == "secret.txt" ? rows[0] : rows[1];
    EXPECT_EQ(secret.path, "secret.txt");
    EXPECT_EQ(secret.size, 550u);
  }
}

TEST_F(ZipList, ReadsZip64Fields) {
  std::string first = "first entry, long enough for zip64 sizes\n";
  std::string second = "second entry past the zip64 offset\n";
  // The expected sizes are those of the repeated texts: 41 bytes times 4 is 164, and 35 times 3 is
  // 105.
  std::vector<Row> expected = {{"first.txt", first.size() * 4, kMarch15, false},
                               {"second.txt", second.size() * 3, kMarch15, false}};
  EXPECT_EQ(rows_of(fixture("zip64.zip")), expected);
  EXPECT_EQ(rows_of(fixture("empty.zip")), std::vector<Row>{});
}

TEST_F(ZipList, FailuresAnswerTheirMessages) {
  // An unopenable file and a missing central directory each get their own prefix, while a bad
  // local header passes the reader's message on bare. That last case also shows that one bad
  // header fails the whole listing rather than shortening it.
  struct Case {
    std::string archive;
    std::string message;
  } cases[] = {
      {fixture("missing.zip"), "아카이브 열기 실패: No such file or directory (os error 2)"},
      {fixture("notzip.zip"), "ZIP이 아니거나 손상되었습니다: invalid Zip archive: Could not find central directory end"},
      {fixture("truncated.zip"),
       "ZIP이 아니거나 손상되었습니다: invalid Zip archive: Could not find central directory end"},
      {fixture("damaged_local.zip"), "invalid Zip archive: Invalid local file header"},
  };
  for (const auto& c : cases) {
    auto listing = list_archive(c.archive);
    ASSERT_FALSE(listing.ok()) << c.archive;
    EXPECT_EQ(listing.message(), c.message);
  }
}

// The command's answer, plain and packed for the pages, holds the listing's
// records exactly.
TEST_F(ZipList, AnswerPlainAndPackedHoldsTheListing) {
  for (const char* name : {"basic.zip", "dates.zip", "names.zip", "dup.zip", "zip64.zip", "empty.zip", "aes256.zip"}) {
    auto listing = list_archive(fixture(name));
    auto reply = list_archive_reply(fixture(name));
    ASSERT_TRUE(listing.ok() && reply.ok()) << name;
    // The records must be present even for empty.zip, where they hold no entries; the checks below
    // dereference them.
    ASSERT_TRUE(reply.value().records) << name;
    EXPECT_EQ(reply.value().records->json_text(), listing_json(listing.value())) << name;
    std::vector<bm::test::PackedRecord> expected;
    for (const auto& e : listing.value()) expected.push_back({e.path, e.size, e.packed, e.modified, e.is_dir});
    EXPECT_EQ(bm::test::unpack_listing(reply.value().records->packed_text()), expected) << name;
  }
  auto failed = list_archive_reply(fixture("damaged_local.zip"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "invalid Zip archive: Invalid local file header");
}

// Reads through a window answer what reads of the source itself answer, in
// any order, across the window's edges and past the end.
TEST(ZipWindowedSource, ReadsAsTheSourceDoes) {
  std::string bytes;
  // Since 7 shares no factor with 256, the pattern repeats only after 256 bytes, so bytes taken
  // from a neighbouring 64-byte stretch differ from the right ones.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  zipcd::MemorySource memory(bytes);
  zipcd::WindowedSource windowed(memory, 64);
  struct Case {
    uint64_t offset;
    // 60+10 crosses the edge at 64, 500+200 is longer than the window, 995+10 runs five bytes past
    // the end at 1000, and 30+40 goes back to the start after later reads.
    size_t length;
  } cases[] = {{0, 10}, {5, 20}, {60, 10}, {500, 200}, {100, 0}, {990, 10}, {0, 64}, {995, 10}, {1000, 0}, {1001, 0}, {30, 40}};
  for (const auto& c : cases) {
    std::string want(c.length, '\0'), got(c.length, '\0'), want_error, got_error;
    bool want_ok = memory.read_at(c.offset, want.data(), c.length, want_error);
    bool got_ok = windowed.read_at(c.offset, got.data(), c.length, got_error);
    EXPECT_EQ(got_ok, want_ok) << c.offset << "+" << c.length;
    if (want_ok) {
      EXPECT_EQ(got, want) << c.offset << "+" << c.length;
    }
  }
}

TEST_F(ZipList, JsonKeepsRecordOrder) {
  // Size 3 and packed 5 differ so that swapping the two fields would show.
  std::vector<ArchiveEntry> entries = {{"docs", 0, 0, 0, true}, {"a \"q\".txt", 3, 5, 315532800000, false}};
  EXPECT_EQ(listing_json(entries),
            R"([{"path":"docs","size":0,"packed":0,"modified":0,"isDir":true},)"
            R"({"path":"a \"q\".txt","size":3,"packed":5,"modified":315532800000,"isDir":false}])");
  EXPECT_EQ(listing_json({}), "[]");
}

}  // namespace
}  // namespace bm::zipfs
