/*
 * Feeds whole files to read_pur as byte strings, some built here from a bare database header and
 * others loaded from stored boards, and checks which result comes back: a PurDocument or a
 * PurError. error_text turns the result into a string to compare, while read_ok records a failure
 * and hands back a document to inspect. The last test reads in a child process and learns the
 * outcome from its exit status, which keeps the memory cap out of the test runner.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "board/board_fixture.h"
#include "pur_reader.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

using namespace purefile;

// The explicit length keeps the final NUL as the sixteenth byte. Built from the bare literal, the
// string would stop at fifteen and header() would come out one byte short.
const std::string kMagic("SQLite format 3\0", 16);

std::string error_text(const std::string& file) {
  auto r = read_pur(file);
  auto* e = std::get_if<PurError>(&r);
  return e ? e->text() : "<read>";
}

// A failed read is recorded without stopping the test, and the caller gets an empty document, so a
// test that indexes items must assert their number first.
PurDocument read_ok(const std::string& file) {
  auto r = read_pur(file);
  if (auto* e = std::get_if<PurError>(&r)) ADD_FAILURE() << e->text();
  return std::holds_alternative<PurDocument>(r) ? std::get<PurDocument>(std::move(r)) : PurDocument{};
}

// A database header of 100 bytes with the given page size and count.
std::string header(uint16_t page_size, uint32_t pages) {
  std::string h = kMagic + std::string(84, '\0');
  // SQLite stores header numbers big-endian, the page size at offset 16 and the page count at 28,
  // so 4096 becomes 0x10 0x00. A stored size of 1 means 65,536, which does not fit in 16 bits.
  h[16] = char(page_size >> 8);
  h[17] = char(page_size);
  for (int k = 0; k < 4; ++k) h[28 + k] = char(pages >> (24 - 8 * k));
  return h;
}

TEST(PurReader, ContainerFaultsAreNamed) {
  const std::string kNotTwo =
      "not a PureRef 2.x file: SQLite payload marker not found (v1.x QDataStream format?)";
  struct Case {
    std::string file;
    std::string error;
  } cases[] = {
      {"", kNotTwo},
      {read_bytes(board_path("v1.pur")), kNotTwo},
      {"prelude" + header(4096, 1).substr(0, 99), "malformed container: truncated SQLite header"},
      {header(0, 1), "malformed container: zero page size/count"},
      {header(4096, 0), "malformed container: zero page size/count"},
      // 65,536 × 2^32 − 1 bytes of padding are refused before any is made.
      {header(1, 0xFFFFFFFF),
       "malformed container: database of 281474976645120 bytes is larger than the limit of 2147483648"},
      // A hundred bytes may not ask for more than 64 MiB of zero pages.
      {header(4096, 20000),
       "malformed container: database header gives 81920000 bytes, 81919900 more than the file holds"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.file), c.error);
}

TEST(PurReader, MissingTableFailsTheRead) {
  EXPECT_EQ(error_text(read_bytes(board_path("no_groups.pur"))), "sqlite error: no such table: items_groups");
}

TEST(PurReader, ShortDatabaseIsPaddedWithZeroPages) {
  std::string file = read_bytes(board_path("empty.pur"));
  size_t at = file.find(kMagic);
  ASSERT_NE(at, std::string::npos);
  // Offset 31 is the low byte of the page count. Nothing carries into the next byte, so the stored
  // board's low byte must be at most 245.
  file[at + 31] = char(uint8_t(file[at + 31]) + 10);  // ten more pages than the file holds
  PurDocument doc = read_ok(file);
  EXPECT_EQ(doc.format_version, "PureRef 2.0");
  EXPECT_TRUE(doc.items.empty());
  EXPECT_FALSE(doc.metadata.scene_rect);
}

TEST(PurReader, PreludeCutShortIsDroppedWhole) {
  PurDocument doc = read_ok(read_bytes(board_path("short_prelude.pur")));
  EXPECT_EQ(doc.format_version, "");
  EXPECT_EQ(doc.app_version, "");
  EXPECT_FALSE(doc.prelude_blob);
}

TEST(PurReader, FullBoardGivesItsPreludeMetadataAndItems) {
  PurDocument doc = read_ok(read_bytes(board_path("full.pur")));
  EXPECT_EQ(doc.format_version, "PureRef 2.0");
  EXPECT_EQ(doc.app_version, "2.0.3");
  EXPECT_EQ(doc.prelude_text, "board");
  EXPECT_EQ(doc.prelude_blob, std::string("\x01\x02\x03"));
  EXPECT_EQ(doc.metadata.application_version, "2.0.3");
  EXPECT_EQ(doc.metadata.horizontal_scroll, 5);
  EXPECT_EQ(doc.metadata.vertical_scroll, -6);
  EXPECT_EQ(doc.metadata.last_save_path, "/s");
  EXPECT_FALSE(doc.metadata.last_load_path);
  ASSERT_EQ(doc.items.size(), 10u);
  const PurDocItem& group = doc.items[0];
  EXPECT_EQ(group.id, 10);
  EXPECT_EQ(group.parent, -1);
  EXPECT_EQ(group.sort_order, 3u);
  EXPECT_TRUE(std::holds_alternative<PurGroup>(group.kind));
  EXPECT_EQ(std::get<PurGroup>(group.kind).lock_mode, 1);
  EXPECT_TRUE(std::holds_alternative<PurBare>(doc.items[8].kind));
  const auto& missing_row = std::get<PurImageItem>(doc.items[9].kind);
  EXPECT_EQ(missing_row.image_id, 99);
  EXPECT_FALSE(missing_row.image);
}

// Counts that claim gigabytes, read in a child whose address space is capped
// a little above what it already uses: each read ends, none aborts.
TEST(PurReader, LyingCountsNeverAskForTheirMemory) {
  std::vector<std::string> files = {
      read_bytes(board_path("hostile_values.pur")),
      header(4096, 15000),  // 61 MB of padding: allowed, and an empty database
      header(1, 0xFFFFFFFF),
  };
  // A failed expectation inside the child would not reach the parent's results, so each check
  // returns its own code, from 2 to 7, to be seen in the exit status.
  int status = run_with_capped_memory(192, [&] {
    int read_whole = 0;
    for (const auto& file : files) {
      auto r = read_pur(file);
      if (auto* doc = std::get_if<PurDocument>(&r)) {
        ++read_whole;
        // The lying path and stroke lists give nothing, the picture stays.
        if (doc->items.size() != 3) return 3;
        const auto& image = std::get<PurImageItem>(doc->items[0].kind);
        if (image.image_bounds || !image.image) return 4;
        if (!std::get<PurDrawing>(doc->items[1].kind).strokes.empty()) return 5;
        if (!std::get<PurDrawing>(doc->items[2].kind).strokes.empty()) return 6;
        if (!doc->format_version.empty()) return 7;
      }
    }
    // One of the three files may give a document. The two bare headers hold no tables and must end
    // in errors, even the one whose 61,440,000 bytes pass the size limits.
    return read_whole == 1 ? 0 : 2;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "the reading child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace bm::test
