// The rclone texts read without a daemon: times, paths, remote lists and
// listing entries.
#include <gtest/gtest.h>

#include "net/rclone.h"
#include "net/rclone_ops.h"

namespace bm {
namespace {

// Checks the pure text and JSON conversions behind the rclone commands, with no process or network
// involved. Input that can't be read gives a default value instead of an error. For times that
// default is 0, the same number as the epoch itself.
TEST(RcloneModTime, ReadsTheFixedFieldsAndTheZone) {
  struct Case {
    const char* text;
    int64_t ms;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01T09:00:00+09:00", 0},
      {"1969-12-31T23:00:00-01:00", 0},
      {"1970-01-01T00:00:01.999Z", 1000},
      {"1970-01-02T00:00:00", 86400000},
      {"2024-02-29T12:34:56.123456789Z", 1709210096000},
      {"1970-01-01T00:00:00+0930", -9 * 3600 * 1000},
      {"1970-01-01T00:00:0", 0},
      {"1970-01-01 00:00:10Z", 0},
      {"1970-0a-01T00:00:10Z", 0},
      {"", 0},
  };
  // Fractions are cut off, not rounded: 1.999 seconds give 1000. A zone without a colon counts its
  // hours alone, so +0930 gives minus nine hours.
  for (const auto& c : cases) EXPECT_EQ(parse_rclone_modtime(c.text), c.ms) << c.text;
}

// Forward slashes stay even at the front, so the root can arrive as "" or "/" and is_remote_root
// accepts both.
TEST(RclonePath, LeadingBackslashesGoAndTheOthersBecomeSlashes) {
  EXPECT_EQ(rclone_remote_path(""), "");
  EXPECT_EQ(rclone_remote_path("\\docs\\2024\\a.txt"), "docs/2024/a.txt");
  EXPECT_EQ(rclone_remote_path("\\\\x"), "x");
  EXPECT_EQ(rclone_remote_path("/kept/as/is"), "/kept/as/is");
  EXPECT_EQ(rclone_fs_of("photos"), "photos:");
  EXPECT_TRUE(is_remote_root(""));
  EXPECT_TRUE(is_remote_root("/"));
  EXPECT_FALSE(is_remote_root("a"));
}

TEST(RcloneRemotes, ListOutputGivesTheNamesInOrder) {
  // Carriage returns, blank lines, outer spaces and repeated closing colons all disappear.
  EXPECT_EQ(parse_listremotes("a:\nb:\r\n\n  c:  \nd::\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(parse_listremotes("").empty());
}

TEST(RcloneEntry, UnreadableFieldsTakeTheirDefaults) {
  auto entry_json = [](const Json& item) { return net::remote_entries_json({rclone_remote_entry(item)})[0]; };
  Json defaults = {{"name", ""}, {"isDir", false}, {"size", 0}, {"modified", 0}, {"hidden", false}, {"readonly", false}};
  EXPECT_EQ(entry_json(Json(5)), defaults);
  EXPECT_EQ(entry_json(Json::object()), defaults);
  // Only a positive whole number counts as a size. rclone reports -1 where it knows none.
  for (Json size : {Json(-1), Json(0), Json(1.5)}) {
    EXPECT_EQ(entry_json(Json{{"Name", "a"}, {"Size", size}})["size"], 0) << size;
  }
  Json full = entry_json(Json{{"Name", "b.txt"}, {"Size", 12}, {"ModTime", "1970-01-01T00:00:02Z"}, {"IsDir", false}});
  EXPECT_EQ(full, Json({{"name", "b.txt"}, {"isDir", false}, {"size", 12}, {"modified", 2000},
                        {"hidden", false}, {"readonly", false}}));
}

}  // namespace
}  // namespace bm
