// WFX listing: the find records turned into entries.
#include "plugin_fixture.h"

namespace bm::test {
namespace {

// An error reply is reported with EXPECT, not ASSERT, so the value is still returned after a
// failure. The tests therefore assert the size before they index into the entries.
bm::Json list(PluginHost& host, const std::string& plugin, const std::string& path = "\\") {
  Reply r = host.call("wfx_list", {{"pluginPath", plugin}, {"path", path}});
  EXPECT_FALSE(r.is_error()) << r.error;
  return r.value;
}

// Each 64-bit value goes as its high half, then its low half. The attribute is hexadecimal text:
// 13 means 0x13, which is folder (0x10), hidden (0x02) and read-only (0x01). The name goes as the
// hex of its raw bytes, so it can hold a lone surrogate or bytes that are not UTF-8.
std::string entry_line(const std::string& attr, uint32_t size_high, uint32_t size_low, uint64_t filetime,
                       const std::string& name_bytes) {
  return "entry \\ " + attr + " " + std::to_string(size_high) + " " + std::to_string(size_low) + " " +
         std::to_string(filetime >> 32) + " " + std::to_string(filetime & 0xFFFFFFFFu) + " " + hex(name_bytes);
}

TEST(WfxListing, RecordsBecomeEntries) {
  PluginHost host;
  host.script({
      entry_line("13", 1, 5, 0, units(u"attrs")),
      entry_line("20", 0, 7, 116444736000000000ULL, units(u"epoch")),
      entry_line("20", 0, 0, 116444736000010000ULL, units(u"plus1")),
      entry_line("20", 0, 0, 116444735999995000ULL, units(u"truncated")),
      entry_line("20", 0, 0, 116444735999990000ULL, units(u"minus1")),
      entry_line("20", 0, 0, 0, units(u".")),
      entry_line("20", 0, 0, 0, units(u"..")),
      entry_line("20", 0, 0, 0, ""),
      entry_line("20", 0, 0, 0, units(u"bad\xD800surrogate")),
      entry_line("20", 0, 0, 0, units(std::u16string(260, u'L'))),  // no NUL: taken whole
      entry_line("20", 0, 0, 0, units(u"파일 이름.txt")),
  });
  bm::Json entries = list(host, test_plugin("testfs.wfx64"));
  // Eleven records give eight entries, because ".", ".." and the empty name are dropped. The first
  // size is 1 * 2^32 + 5 = 4294967301.
  ASSERT_EQ(entries.size(), 8u) << entries.dump();
  EXPECT_EQ(entries[0].dump(),
            R"({"name":"attrs","isDir":true,"size":4294967301,"modified":0,"hidden":true,"readonly":true})");
  EXPECT_EQ(entries[1].dump(),
            R"({"name":"epoch","isDir":false,"size":7,"modified":0,"hidden":false,"readonly":false})");
  // File times count 100 ns units, 10000 to the millisecond, and 116444736000000000 is the Unix
  // epoch. The record 5000 units before it is -0.5 ms and is cut towards zero, not down to -1;
  // 10000 units before it is exactly -1.
  EXPECT_EQ(entries[2]["modified"], 1);
  EXPECT_EQ(entries[3]["modified"], 0);
  EXPECT_EQ(entries[4]["modified"], -1);
  EXPECT_EQ(entries[5]["name"], "bad\xEF\xBF\xBDsurrogate");
  EXPECT_EQ(entries[6]["name"], std::string(260, 'L'));
  EXPECT_EQ(entries[7]["name"], "파일 이름.txt");
}

TEST(WfxListing, AnsiNamesInOtherEncodingsAreReplaced) {
  PluginHost host;
  // The byte E9 is not valid UTF-8 on its own, so it becomes U+FFFD. The second name is 260 bytes
  // with no terminator.
  host.script({entry_line("20", 0, 0, 0, "caf\xE9"), entry_line("20", 0, 0, 0, std::string(260, 'A'))});
  bm::Json entries = list(host, test_plugin("ansifs.wfx64"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["name"], "caf\xEF\xBF\xBD");
  EXPECT_EQ(entries[1]["name"], std::string(260, 'A'));
}

TEST(WfxListing, RealFolderAndItsFiles) {
  PluginHost host;
  host.script({});
  fs::create_directories(host.root() / "docs");
  write_file(host.root() / "docs" / "a.txt", "hello");
  bm::Json entries = list(host, test_plugin("testfs.wfx64"), "\\docs");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["name"], "a.txt");
  EXPECT_EQ(entries[0]["size"], 5);
  // The time must be in milliseconds: a current time in seconds would be about a thousand times
  // too small.
  EXPECT_GT(entries[0]["modified"].get<int64_t>(), 1600000000000LL);
  // A folder the plug-in cannot list is empty, with no FsFindClose.
  EXPECT_EQ(list(host, test_plugin("testfs.wfx64"), "\\missing").dump(), "[]");
  EXPECT_EQ(host.recorded("FsFindClose \\missing").size(), 0u);
  // The status call is still made for a listing that failed.
  EXPECT_EQ(host.recorded("FsStatusInfo \\missing 1 1").size(), 1u);
}

TEST(WfxListing, AtMostFiftyThousandEntries) {
  PluginHost host;
  host.script({"many \\none 50001"});
  bm::Json entries = list(host, test_plugin("testfs.wfx64"), "\\none");
  EXPECT_EQ(entries.size(), 50000u);
  // The first record comes from opening the search, so 49999 further calls make 50000. The search
  // is closed once although a record is left.
  EXPECT_EQ(host.recorded("FsFindClose \\none nexts=49999 thread=wfx").size(), 1u);
}

}  // namespace
}  // namespace bm::test
