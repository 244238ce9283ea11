// The chunk container, the document database and the Canvas row.
#include <ctime>

#include "clip/clip_fixture.h"

namespace clip::test {
namespace {

// Columns without a declared type have no affinity, so SQLite keeps the values as written: '800'
// stays text and 1920.5 stays real. That lets a case choose the type the reader meets.
const std::string kCanvasTable =
    "CREATE TABLE Canvas (MainId, CanvasWidth, CanvasHeight, CanvasResolution, CanvasRootFolder, CanvasCurrentLayer)";

std::string minimal_db() { return database({kCanvasTable, "INSERT INTO Canvas VALUES (1, 640, 480, 72.0, 5, 6)"}); }

TEST(ClipContainer, WalkErrors) {
  const std::string db = minimal_db();
  // This chunk is 8 tag bytes, 8 length bytes and a 40-byte body. Placed after the 24-byte file
  // header it ends at 80, the offset named in the unknown-chunk message.
  const std::string head = chunk("Head", head_body());
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::string wrong_offset = "CSFCHUNK" + std::string(8, '\0');
  // Signature, filler and this field make up a full 24-byte header, so the offset value is the
  // only thing left to refuse.
  put_be64(wrong_offset, 25);
  // Offsets in a Head error count from the start of the chunk body when a field runs short: the id
  // begins after three 8-byte fields, at 24, with 6 bytes left. The cut chunk is measured in the
  // whole file: its body begins at 24 + 16 = 40, and 50 - 16 = 34 of its 40 bytes remain.
  const Case cases[] = {
      {"short", "CSFCHUNK", "malformed clip data: not a CLIP STUDIO file (missing CSFCHUNK signature)"},
      {"signature", "CSFCHUNX" + std::string(16, '\0'), "malformed clip data: not a CLIP STUDIO file (missing CSFCHUNK signature)"},
      {"offset", wrong_offset, "malformed clip data: unexpected header offset 25"},
      {"header only", file_header(), "malformed clip data: missing CHNKHead chunk"},
      {"no database", file_header() + head + chunk("Foot", ""), "malformed clip data: missing CHNKSQLi chunk"},
      {"no foot", file_header() + head + chunk("SQLi", db), "malformed clip data: missing CHNKFoot chunk"},
      {"unknown", file_header() + head + chunk("Tail", ""), "malformed clip data: unknown chunk CHNKTail at offset 80"},
      {"head id", file_header() + chunk("Head", head_body(15)), "malformed clip data: unexpected CHNKHead id length 15"},
      {"head short", file_header() + chunk("Head", head_body(16, 6)),
       "malformed clip data: unexpected end of data: wanted 16 bytes at offset 24, 6 left"},
      {"body beyond the end", file_header() + chunk("Head", head_body()).substr(0, 50),
       "malformed clip data: unexpected end of data: wanted 40 bytes at offset 40, 34 left"},
      {"id not UTF-8", file_header() + head + chunk("Exta", exta_body("\xff\xfe", "")),
       "malformed clip data: external chunk id is not valid UTF-8"},
      {"empty database", file_header() + head + chunk("SQLi", "") + chunk("Foot", ""), "malformed clip data: empty SQLite database"},
  };
  // error_text answers "(no error)" for a document that opens, so a case accepted by mistake fails
  // the comparison instead of reading an error that is not there.
  for (const Case& c : cases) EXPECT_EQ(error_text(open_clip(c.bytes)), c.error) << c.what;
  // These bytes are not empty, so the chunk walk accepts them and SQLite refuses them; only the
  // kind of error is compared.
  auto garbage = open_clip(file_header() + head + chunk("SQLi", std::string(4096, 'x')) + chunk("Foot", ""));
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().kind, ClipErrorKind::Sqlite);
}

TEST(ClipContainer, ChunksAfterFootAreIgnoredAndLaterDuplicatesWin) {
  const std::string old_db = database({kCanvasTable, "INSERT INTO Canvas VALUES (1, 1, 1, 1, 0, 0)"});
  // The second Exta body has bytes past its declared data length, which must not show up in the
  // data. The first database holds a 1x1 canvas, so a width of 640 proves that the later one was
  // used.
  const std::string bytes = file_header() + chunk("Head", head_body()) + chunk("Exta", exta_body("a", "first")) +
                            chunk("SQLi", old_db) + chunk("Exta", exta_body("a", "second") + "trailing") +
                            chunk("SQLi", minimal_db()) + chunk("Foot", "") + "not a chunk";
  ClipFile file = open_ok(bytes);
  // Both external chunks stay in the list although they share an id; the lookup is what prefers
  // the later one.
  ASSERT_EQ(file.chunks.size(), 2u);
  EXPECT_EQ(file.find_chunk("a")->data, "second");
  auto canvas = read_canvas(file);
  ASSERT_TRUE(canvas.ok()) << error_text(canvas);
  EXPECT_EQ(canvas->width, 640u);
  EXPECT_EQ(canvas->root_folder, 5);
  EXPECT_EQ(canvas->current_layer, 6);
  EXPECT_EQ(canvas->resolution, 72.0);
}

TEST(ClipContainer, CanvasColumns) {
  struct Case {
    const char* width;
    const char* root;
    uint32_t expected_width;
    const char* error;
  };
  // Widths are rounded and clamped to 32 bits: 1920.5 gives 1921, -3 gives 0 and 5e9 gives
  // 4294967295. Text is not converted and counts as missing, while a NULL root folder reads as 0.
  const Case cases[] = {
      {"1920.5", "3", 1921, ""},   {"-3", "3", 0, ""},  {"5e9", "3", 4294967295u, ""}, {"800", "NULL", 800, ""},
      {"'800'", "3", 0, "malformed clip data: Canvas.CanvasWidth is missing"},
  };
  for (const Case& c : cases) {
    ClipFile file = open_ok(container(database(
        {kCanvasTable, std::string("INSERT INTO Canvas VALUES (1, ") + c.width + ", 10, 1.5, " + c.root + ", NULL)"})));
    auto canvas = read_canvas(file);
    // An empty string marks a case that must succeed. The pointer is dereferenced here, so it may
    // not be null.
    if (*c.error) {
      EXPECT_EQ(error_text(canvas), c.error);
      continue;
    }
    ASSERT_TRUE(canvas.ok()) << error_text(canvas);
    EXPECT_EQ(canvas->width, c.expected_width) << c.width;
    EXPECT_EQ(canvas->root_folder, std::string(c.root) == "NULL" ? 0 : 3);
  }
  // A Canvas table without rows is the reader's own error, while a missing table is reported as
  // SQLite's.
  EXPECT_EQ(error_text(read_canvas(open_ok(container(database({kCanvasTable}))))),
            "malformed clip data: the document has no canvas");
  EXPECT_EQ(read_canvas(open_ok(container(database({"CREATE TABLE Other (x)"})))).error().kind, ClipErrorKind::Sqlite);
}

TEST(ClipContainer, QueriesCannotRunAwayOrTouchViews) {
  ClipFile file = open_ok(container(database({kCanvasTable, "CREATE VIEW Layer AS SELECT * FROM Canvas"})));
  // Processor time, which other work on the machine does not stretch.
  const std::clock_t start = std::clock();
  // The recursion has no end, and count(*) must consume all its rows before it can return one, so
  // the query stops only when the step budget interrupts it.
  auto endless = query_rows(file, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n");
  EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 1.0);
  EXPECT_EQ(error_text(endless), "SQLite error: interrupted: the query ran past its step budget");
  // The view is refused even though the table beneath it can be read, as the last query of this
  // test shows.
  EXPECT_EQ(query_rows(file, "SELECT * FROM Layer").error().kind, ClipErrorKind::Sqlite);
  // Nothing is written to the document's database.
  EXPECT_EQ(query_rows(file, "SELECT 1 FROM Canvas WHERE MainId = ?1").error().kind, ClipErrorKind::Sqlite);
  EXPECT_FALSE(query_rows(file, "CREATE TABLE Added (x)").ok());
  // The same file must still answer an ordinary query after one was interrupted and others were
  // refused.
  EXPECT_TRUE(query_rows(file, "SELECT * FROM Canvas").ok());
}

TEST(ClipContainer, RowAccessors) {
  ClipFile file = open_ok(container(database({"CREATE TABLE Other (x)"})));
  // One row covers every SQLite storage class. As integers, 2.9 is cut to 2 and -1e300 is held at
  // INT64_MIN; text gives nullopt. Of the two columns named d, the later value is kept.
  auto rows = query_rows(file, "SELECT 7 AS i, 2.9 AS r, -1e300 AS big, 'x' AS t, x'41ff' AS b, NULL AS n, 1 AS d, 2 AS d");
  ASSERT_TRUE(rows.ok()) << error_text(rows);
  const RowMap& row = rows->front();
  EXPECT_EQ(row_i64(row, "i"), 7);
  EXPECT_EQ(row_i64(row, "r"), 2);
  EXPECT_EQ(row_i64(row, "big"), INT64_MIN);
  EXPECT_EQ(row_i64(row, "t"), std::nullopt);
  EXPECT_EQ(row_i64(row, "d"), 2);
  EXPECT_EQ(row_f64(row, "i"), 7.0);
  EXPECT_EQ(row_f64(row, "n"), std::nullopt);
  EXPECT_EQ(row_string(row, "t"), "x");
  // A blob is read as text, with the invalid byte 0xff replaced by U+FFFD, which is EF BF BD in
  // UTF-8.
  EXPECT_EQ(row_string(row, "b"), "A\xEF\xBF\xBD");
  EXPECT_EQ(row_string(row, "i"), std::nullopt);
  EXPECT_EQ(row_string(row, "missing"), std::nullopt);
}

TEST(ClipContainer, PreviewRows) {
  const std::string table = "CREATE TABLE CanvasPreview (ImageWidth, ImageHeight, ImageData)";
  struct Case {
    const char* values;  // empty: no row
    const char* result;  // "none", "WxH:bytes" or an error
  };
  // No row, a NULL image and an empty blob all mean no preview. A width of -1 wraps to 4294967295,
  // unlike the canvas width, where a negative number becomes 0.
  const Case cases[] = {
      {"", "none"},
      {"(4, 3, NULL)", "none"},
      {"(4, 3, x'')", "none"},
      {"(-1, 3, x'89504e47')", "4294967295x3:4"},
      {"('4', 3, x'00')", "SQLite error: invalid column type Text at index 0, name ImageWidth"},
      {"(4, 3, 'png')", "SQLite error: invalid column type Text at index 2, name ImageData"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> sql = {table};
    if (*c.values) sql.push_back(std::string("INSERT INTO CanvasPreview VALUES ") + c.values);
    auto preview = read_preview(open_ok(container(database(sql))));
    // The result holds an optional, so the error is ruled out first, then the empty optional, and
    // only then are the fields read.
    std::string got = !preview.ok() ? preview.error().display()
                      : !*preview   ? "none"
                                    : std::to_string((*preview)->width) + "x" + std::to_string((*preview)->height) + ":" +
                                        std::to_string((*preview)->png.size());
    EXPECT_EQ(got, c.result) << c.values;
  }
  EXPECT_EQ(read_preview(open_ok(container(database({"CREATE TABLE Other (x)"})))).error().kind, ClipErrorKind::Sqlite);
}

}  // namespace
}  // namespace clip::test
