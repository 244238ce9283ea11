/*
 * Checks how a Range header becomes a slice of a file, first as arithmetic on a given size and
 * limit, then against a real file in the test's temporary directory. answer_file_request settles
 * the status and the range, and read_file_range takes that same range to fetch the bytes. The MIME
 * lookup stands apart and works on the text of a path.
 */
#include "shell/local_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace bm {
namespace {

TEST(RangeHeader, OneRangeClippedToTheFile) {
  struct Case {
    const char* header;
    // False for an empty header and also for one that is no single byte range, such as two ranges
    // or another unit. Those are ignored, not refused, so satisfiable stays true.
    bool present;
    bool satisfiable;
    uint64_t first, length;
  };
  const Case cases[] = {
      {"", false, true, 0, 0},
      {"bytes=0-9", true, true, 0, 10},
      {"bytes=90-", true, true, 90, 10},
      {"bytes=95-200", true, true, 95, 5},
      {"bytes=-3", true, true, 97, 3},
      {"bytes=-500", true, true, 0, 100},
      {"bytes=100-", true, false, 0, 0},
      {"bytes=9-2", true, false, 0, 0},
      {"bytes=0-1,5-6", false, true, 0, 0},
      {"items=0-1", false, true, 0, 0},
      {"bytes=x-1", false, true, 0, 0},
  };
  // With 100 bytes the last index is 99, so 95-200 keeps 95 to 99, five bytes, and the suffix -500
  // becomes the whole file.
  for (const auto& c : cases) {
    RangeRequest r = parse_range(c.header, 100, 1000);
    EXPECT_EQ(r.present, c.present) << c.header;
    EXPECT_EQ(r.satisfiable, c.satisfiable) << c.header;
    if (c.present && c.satisfiable) {
      EXPECT_EQ(r.range.first, c.first) << c.header;
      EXPECT_EQ(r.range.length, c.length) << c.header;
    }
  }
}

TEST(RangeHeader, OpenRangesAreCutToTheChunkLimit) {
  RangeRequest r = parse_range("bytes=10-", 1'000'000, 4096);
  EXPECT_EQ(r.range.first, 10u);
  EXPECT_EQ(r.range.length, 4096u);
}

TEST(FileAnswer, RangeMissingAndWholeFile) {
  std::string path = ::testing::TempDir() + "/range-source.bin";
  std::ofstream(path, std::ios::binary) << "0123456789";
  FileAnswer part = answer_file_request(path, "bytes=3-5");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.content_range, "bytes 3-5/10");
  EXPECT_EQ(read_file_range(path, part.range), "345");
  EXPECT_EQ(answer_file_request(path, "").status, 200);
  EXPECT_EQ(answer_file_request(path, "bytes=20-").status, 416);
  EXPECT_EQ(answer_file_request(path + ".missing", "").status, 404);
  EXPECT_EQ(answer_file_request(::testing::TempDir(), "").status, 404);
  // The length 8 keeps the NUL inside the string; without it the path would end at /tmp/a.
  EXPECT_EQ(answer_file_request(std::string("/tmp/a\0b", 8), "").status, 404);
}

TEST(Mime, ByExtensionCaseInsensitive) {
  EXPECT_EQ(mime_for_path("/a/b/movie.MP4"), "video/mp4");
  EXPECT_EQ(mime_for_path("x.woff2"), "font/woff2");
  // The only dot is in the folder's name, which must not be taken for an extension.
  EXPECT_EQ(mime_for_path("/a.dir/noext"), "application/octet-stream");
  EXPECT_EQ(mime_for_path("/pic.jpeg"), "image/jpeg");
}

}  // namespace
}  // namespace bm
