/*
 * Checks how FTP listing text becomes RemoteEntry values, line by line for three formats and then
 * as a whole stream. The format tests pass tables to expect_lines, where an empty expectation
 * means the line must be rejected. Modification times are in milliseconds since 1970, UTC. The
 * clock is fixed at kNow so that dates without a year resolve the same on every run.
 */
#include <gtest/gtest.h>

#include "net/net_ftp_listing.h"

namespace bm::net {
namespace {

// 2024-06-15T12:00:00Z
constexpr std::time_t kNow = 1718452800;

struct Line {
  std::string text;
  std::optional<RemoteEntry> want;
};

void expect_lines(const std::vector<Line>& lines) {
  for (const auto& line : lines) {
    SCOPED_TRACE(line.text);
    auto got = parse_ftp_line(line.text, kNow);
    // Fatal because the checks below dereference line.want, which is only valid when both sides
    // hold a value. It leaves this helper, so the remaining lines of the table go unchecked.
    ASSERT_EQ(got.has_value(), line.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->name, line.want->name);
    EXPECT_EQ(got->is_dir, line.want->is_dir);
    EXPECT_EQ(got->size, line.want->size);
    EXPECT_EQ(got->modified, line.want->modified);
  }
}

RemoteEntry entry(std::string name, bool dir, uint64_t size, int64_t modified) {
  return RemoteEntry{std::move(name), dir, size, modified, false, false};
}

TEST(FtpListing, UnixLines) {
  expect_lines({
      {"drwxr-xr-x  2 user group 4096 Mar  5  2023 my folder", entry("my folder", true, 4096, 1677974400000)},
      // A time without a year: this year, or the last when that is over 180 days ahead.
      {"-rw-r--r-- 1 u g 10 Jan  2 10:30 a.txt", entry("a.txt", false, 10, 1704191400000)},
      {"-rw-r--r-- 1 u g 10 Jun 20 10:30 soon.txt", entry("soon.txt", false, 10, 1718879400000)},
      {"-rw-r--r-- 1 u g 10 Dec 31 23:59 old.txt", entry("old.txt", false, 10, 1704067140000)},
      {"lrwxrwxrwx 1 u g 7 Jan  1  2020 latest -> release", entry("latest", false, 7, 1577836800000)},
      {"-rwsr-sr-t 1 u g 18446744073709551615 Feb 29  2024 max", entry("max", false, UINT64_MAX, 1709164800000)},
      {"-rw-r--r-- 1 u g 18446744073709551616 Feb 28  2024 too-big", std::nullopt},
      {"crw-rw-rw- 1 root root 1, 3 Jan 1 2020 null", std::nullopt},
      {"-rw-r--r-- 1 u g 10 Feb 30 2020 nodate", std::nullopt},
      {"total 12", std::nullopt},
      {"-rw-r--r-- 1 u g 5 Jan 1 1960 early", entry("early", false, 5, 0)},
  });
}

// The month comes first and 99 means 1999. 12:00AM is hour 0, so its time is 32,400,000 ms below
// that of the 09:00AM line.
TEST(FtpListing, DosLines) {
  expect_lines({
      {"12-31-99  11:59PM       <DIR>          old", entry("old", true, 0, 946684740000)},
      {"01-05-24  09:00AM            1,234,567 big.bin", entry("big.bin", false, 1234567, 1704445200000)},
      {"01-05-24  12:00AM                    3 with space.txt", entry("with space.txt", false, 3, 1704412800000)},
      {"13-05-24  09:00AM                    3 bad-month", std::nullopt},
      {"01-05-24  13:00PM                    3 bad-hour", std::nullopt},
  });
}

// Fact names match in either case, fractions of a second are dropped, and a missing modify or size
// fact gives 0. Without a usable type the line is rejected.
TEST(FtpListing, MachineListingLines) {
  expect_lines({
      {"type=file;size=42;modify=20240105090000; data.csv", entry("data.csv", false, 42, 1704445200000)},
      {"type=dir;modify=20240105090000.123;perm=el; sub dir", entry("sub dir", true, 0, 1704445200000)},
      {"Type=cdir;Size=+7; .", entry(".", true, 7, 0)},
      {"type=link;size=3; ln", entry("ln", false, 3, 0)},
      {"type=OS.unix=slink; odd", std::nullopt},
      {"size=3; untyped", std::nullopt},
  });
}

TEST(FtpListing, StreamDropsDotsBlanksAndUnknownLinesAndReplacesBadBytes) {
  std::string data =
      "total 3\r\n"
      "drwxr-xr-x 2 u g 0 Jan 1 2020 .\r\n"
      "drwxr-xr-x 2 u g 0 Jan 1 2020 ..\r\n"
      "\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 2020 caf\xe9\r\n"
      "-rw-r--r-- 1 u g 1 Jan 1 2020 ../x\n"
      "a banner line\n";
  auto entries = parse_ftp_listing(data, kNow);
  // Fatal, since the next lines index both entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "caf\xef\xbf\xbd");
  EXPECT_EQ(entries[1].name, "../x");  // listed; never written below a folder
}

}  // namespace
}  // namespace bm::net
