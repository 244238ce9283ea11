// Packer plug-ins: listing and extraction through the test plug-in's own
// text archive format.
#include "plugin_fixture.h"

namespace bm::test {
namespace {

// The two plug-ins take names in different forms, UTF-16 units here and plain bytes for kAnsi, so
// an archive has to be written with the matching `wide` flag.
const std::string kWide = test_plugin("testarc.wcx64");
const std::string kAnsi = test_plugin("ansiarc.wcx64");

// One archive line: attributes, sizes, DOS time, the name's bytes and the
// content.
struct Item {
  std::string name;  // UTF-8; wide plug-ins get it as UTF-16 units
  // 0x20 marks an ordinary file and 0x10 a folder.
  uint32_t attr = 0x20;
  uint32_t time = 0;
  std::string content = "x";
  // Sizes come in 32-bit halves, high * 2^32 + low: 1 and 1 make 4294967297.
  uint32_t pack_high = 0;
  uint32_t pack_low = 1;
  uint32_t unp_high = 0;
  uint32_t unp_low = 1;
};

// Widens each char to one unit, which is right for ASCII only; a multi-byte UTF-8 character would
// become several wrong units.
std::u16string utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Fields are separated by blanks, so name and content go out as hexadecimal, and "-" stands for an
// empty one, which would otherwise shift the fields after it. The stream closes on return, so the
// plug-in finds the whole text.
fs::path write_archive(PluginHost& host, const std::vector<Item>& items, bool wide) {
  fs::path file = host.dir() / "archive.arc";
  std::ofstream out(file);
  // Room enough: 32 bits are at most eight hexadecimal digits and the NUL.
  char attr[16];
  for (const auto& item : items) {
    std::snprintf(attr, sizeof attr, "%x", item.attr);
    std::string name = wide ? units(utf16(item.name)) : item.name;
    out << attr << " " << item.pack_high << " " << item.pack_low << " " << item.unp_high << " " << item.unp_low << " "
        << item.time << " " << (name.empty() ? "-" : hex(name)) << " " << (item.content.empty() ? "-" : hex(item.content))
        << "\n";
  }
  return file;
}

constexpr uint32_t dos(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0, uint32_t minute = 0,
                       uint32_t second = 0) {
  // Years since 1980 start at bit 25, month at 21, day at 16, hour at 11, minute at 5; seconds are
  // halved, so an odd second is lost. dos(1980, 1, 1) is 2^21 + 2^16 = 2162688.
  return ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | (second / 2);
}

TEST(WcxList, HeadersBecomeArchiveEntries) {
  for (const auto& plugin : {kWide, kAnsi}) {
    PluginHost host;
    host.script({});
    bool wide = plugin == kWide;
    // Six headers give four entries. A trailing backslash makes a folder even with attribute 0, a
    // leading slash is dropped, and the names "" and "//" leave nothing to list.
    auto archive = write_archive(host,
                                 {{"dir\\sub\\", 0, dos(1980, 1, 1)},
                                  {"/a.txt", 0x20, 0, "x", 1, 1, 0, 7},
                                  {"", 0x20},
                                  {"//", 0x20},
                                  {"folder", 0x10, dos(1981, 2, 31, 12, 30, 10)},
                                  {"month13", 0x20, (1u << 25) | (13u << 21) | (1u << 16)}},
                                 wide);
    Reply r = host.call("wcx_list", {{"pluginPath", plugin}, {"archivePath", archive.string()}});
    ASSERT_FALSE(r.is_error()) << r.error;
    // The high half of the packed size counts only in the wide form; through the ANSI plug-in the
    // same header gives 1.
    std::string expected_packed = wide ? "4294967297" : "1";
    // Times are read as UTC and given in milliseconds. A day past the month's end rolls over, so
    // 31 February 1981 becomes 3 March, 352470610000, while month 13 gives 0, as does a header
    // without a time.
    EXPECT_EQ(r.json_dump(), R"([{"path":"dir/sub","size":1,"packed":1,"modified":315532800000,"isDir":true},)"
                             R"({"path":"a.txt","size":7,"packed":)" + expected_packed + R"(,"modified":0,"isDir":false},)"
                             R"({"path":"folder","size":1,"packed":1,"modified":352470610000,"isDir":true},)"
                             R"({"path":"month13","size":1,"packed":1,"modified":0,"isDir":false}])");
    // Every header, listed or not, was skipped; the archive closed once.
    EXPECT_EQ(host.recorded("ProcessFile op=0").size(), 6u);
    EXPECT_EQ(host.recorded("CloseArchive").size(), 1u);
    // The volume callback is set once, in the form that belongs to the plug-in.
    EXPECT_EQ(host.recorded(wide ? "SetChangeVolProcW ask=0 notify=1" : "SetChangeVolProc ask=0 notify=1").size(), 1u);
  }
}

TEST(WcxList, Refusals) {
  PluginHost host;
  host.script({"result open 13"});
  auto archive = write_archive(host, {{"a"}}, false);
  auto text = [&](const std::string& plugin) {
    return host.text("wcx_list", {{"pluginPath", plugin}, {"archivePath", archive.string()}});
  };
  // Code 13 has a text of its own; code 3 below falls back to the unknown error but still shows
  // its number.
  EXPECT_EQ(text(kAnsi), "아카이브 열기 실패: 아카이브가 아님 (코드 13)");
  host.script({"result open 3"});
  EXPECT_EQ(text(kAnsi), "아카이브 열기 실패: 알 수 없는 오류 (코드 3)");
  host.script({"result header 1"});
  // The reply carries code 12, not the 1 of the script line.
  EXPECT_EQ(text(kAnsi), "헤더 읽기 오류 (코드 12)");
  // Three listings so far, one close: an archive that failed to open is not closed, one whose
  // header failed is.
  EXPECT_EQ(host.recorded("CloseArchive").size(), 1u);
  EXPECT_EQ(text(test_plugin("noclose.wcx64")), "WCX 플러그인이 아닙니다 (CloseArchive 없음)");
  // A file system plug-in loads as a library and is turned away by the same check for
  // CloseArchive.
  EXPECT_EQ(text(test_plugin("testfs.wfx64")), "WCX 플러그인이 아닙니다 (CloseArchive 없음)");
  // A wide trio without ProcessFileW: ANSI throughout.
  host.script({});
  Reply mixed = host.call("wcx_list", {{"pluginPath", test_plugin("mixedarc.wcx64")}, {"archivePath", archive.string()}});
  EXPECT_EQ(mixed.json_dump(), R"([{"path":"a","size":1,"packed":1,"modified":0,"isDir":false}])");
  EXPECT_EQ(host.recorded("SetChangeVolProcW").size(), 1u);  // callbacks in both forms
}

TEST(WcxExtract, SelectionStripPrefixAndUnsafeNames) {
  PluginHost host;
  host.script({});
  auto archive = write_archive(host,
                               {{"docs", 0x10},
                                {"docs/a.txt", 0x20, 0, "A"},
                                {"docs/sub/b.txt", 0x20, 0, "B"},
                                {"other.txt"},
                                {"docs/../evil.txt"},
                                {"docs/c:/x.txt", 0x20, 0, "C"},
                                {"C:/drive.txt"},
                                {"deep/x.txt", 0x20, 0, "X"}},
                               true);
  fs::path dest = host.dir() / "out";
  fs::create_directories(dest);
  // A null job id is an extraction without a job; the progress events are looked at after the run
  // that has one.
  auto extract = [&](bm::Json targets, const std::string& strip, bm::Json job = nullptr) {
    return host.text("wcx_extract", {{"jobId", job},
                                     {"pluginPath", kWide},
                                     {"archivePath", archive.string()},
                                     {"targets", targets},
                                     {"stripPrefix", strip},
                                     {"destDir", dest.string()}});
  };
  bm::Json docs = bm::Json::array({{{"path", "docs"}, {"isDir", true}}});
  // The count is of files written: a.txt, b.txt and x.txt. The folder entry does not count, and
  // docs/../evil.txt is passed over without failing the rest.
  EXPECT_EQ(extract(docs, ""), "ok: 3");
  EXPECT_EQ(read_file(dest / "docs" / "a.txt"), "A");
  EXPECT_EQ(read_file(dest / "docs" / "sub" / "b.txt"), "B");
  // A ':' inside a name is an ordinary character; a drive letter in front is not.
  EXPECT_EQ(read_file(dest / "docs" / "c:" / "x.txt"), "C");
  // Selected by its exact name and still not written; the reply is a success with nothing
  // extracted.
  EXPECT_EQ(extract(bm::Json::array({{{"path", "C:/drive.txt"}, {"isDir", false}}}), ""), "ok: 0");
  // Both places are checked: next to the destination, and inside it, where docs/.. would lead.
  EXPECT_FALSE(fs::exists(host.dir() / "evil.txt"));
  EXPECT_FALSE(fs::exists(dest / "evil.txt"));

  // Starts from an empty folder, so files of the first run cannot satisfy the checks of the
  // second.
  fs::remove_all(dest);
  fs::create_directories(dest);
  EXPECT_EQ(extract(docs, "docs", "job"), "ok: 3");
  EXPECT_TRUE(fs::is_directory(dest / "docs"));  // the folder entry keeps its path
  // With "docs" stripped, docs/a.txt lands directly in the destination.
  EXPECT_EQ(read_file(dest / "a.txt"), "A");
  EXPECT_EQ(read_file(dest / "sub" / "b.txt"), "B");
  auto progress = host.app().events_named("fileop-progress");
  ASSERT_FALSE(progress.empty());
  // The total counts the selected files, the unsafe ones too.
  EXPECT_EQ(progress.back().dump(), R"({"jobId":"job","op":"extract","current":"x.txt","done":3,"total":4})");

  // Targets are compared exactly: a trailing slash or another case matches nothing, and that is no
  // error.
  EXPECT_EQ(extract(bm::Json::array({{{"path", "docs/"}, {"isDir", true}}}), ""), "ok: 0");
  EXPECT_EQ(extract(bm::Json::array({{{"path", "Docs/a.txt"}, {"isDir", false}}}), ""), "ok: 0");
  EXPECT_EQ(extract(bm::Json::array(), ""), "ok: 0");
  // A folder with no entry of its own is made for its file.
  EXPECT_EQ(extract(bm::Json::array({{{"path", "deep/x.txt"}, {"isDir", false}}}), ""), "ok: 1");
  EXPECT_EQ(read_file(dest / "deep" / "x.txt"), "X");
}

TEST(WcxExtract, NeverWritesThroughALinkThePluginMade) {
  PluginHost host;
  fs::path outside = host.dir() / "outside";
  fs::create_directories(outside);
  // Has the plug-in put a link to `outside` where it should write the file "a". The next entry,
  // a/planted.txt, would then land in `outside` if the path were simply followed.
  host.script({"link " + hex(units(utf16("a"))) + " " + outside.string()});
  auto archive = write_archive(host, {{"a"}, {"a/planted.txt", 0x20, 0, "P"}, {"b.txt", 0x20, 0, "B"}}, true);
  fs::path dest = host.dir() / "out";
  fs::create_directories(dest);
  std::string reply = host.text("wcx_extract", {{"jobId", nullptr},
                                               {"pluginPath", kWide},
                                               {"archivePath", archive.string()},
                                               {"targets", bm::Json::array({{{"path", "a"}, {"isDir", false}},
                                                                            {{"path", "a/planted.txt"}, {"isDir", false}},
                                                                            {{"path", "b.txt"}, {"isDir", false}}})},
                                               {"stripPrefix", ""},
                                               {"destDir", dest.string()}});
  // The two are "a" itself and b.txt; the entry below the link is left out and the extraction goes
  // on to the next.
  EXPECT_EQ(reply, "ok: 2");
  EXPECT_TRUE(fs::is_symlink(dest / "a"));
  // The check that matters: the link exists, yet nothing came through it.
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(read_file(dest / "b.txt"), "B");
}

TEST(WcxExtract, FailuresAndCancel) {
  PluginHost host;
  auto archive = write_archive(host, {{"d/one.txt", 0x20, 0, "1"}, {"d/two.txt", 0x20, 0, "2"}}, false);
  // Not created here; the extraction makes the destination itself.
  fs::path dest = host.dir() / "out";
  auto args = [&](bm::Json job) {
    return bm::Json{{"jobId", job},
                    {"pluginPath", kAnsi},
                    {"archivePath", archive.string()},
                    {"targets", bm::Json::array({{{"path", "d"}, {"isDir", true}}})},
                    {"stripPrefix", "d"},
                    {"destDir", dest.string()}};
  };
  host.script({"result extract 16"});
  // The message names the file without its folder.
  EXPECT_EQ(host.text("wcx_extract", args(nullptr)), "'one.txt' 추출 실패 (코드 16)");
  host.script({"result header 1"});
  EXPECT_EQ(host.text("wcx_extract", args(nullptr)), "헤더 읽기 오류 (코드 12)");
  // The headers failed only after the first file, so one.txt is already there when the error is
  // answered.
  EXPECT_EQ(read_file(dest / "one.txt"), "1");  // what was written stays
  // Otherwise the one.txt of this run would pass for that of the cancelled one.
  fs::remove_all(dest);

  // Cancelled while the first file is written: it finishes, the next is not started.
  fs::path release = host.dir() / "release";
  // The plug-in stops inside its extraction call until the file `release` exists.
  host.script({"wait extract " + release.string()});
  // Has to be start(), not text(): the test must go on while the plug-in waits.
  auto extraction = host.start("wcx_extract", args("job"));
  // Cancelling before this line is recorded could hit the job before its first file had begun.
  ASSERT_TRUE(host.wait_recorded("waiting extract"));
  host.app().states().get<JobRegistry>()->cancel("job");
  // Only after the cancel; released earlier, the plug-in could reach two.txt first.
  write_file(release, "");
  EXPECT_EQ(outcome(extraction.get()), "작업이 취소되었습니다");
  EXPECT_EQ(read_file(dest / "one.txt"), "1");
  EXPECT_FALSE(fs::exists(dest / "two.txt"));
  // A cancelled job is taken out of the registry too, so its id does not linger.
  EXPECT_FALSE(host.app().states().get<JobRegistry>()->contains("job"));
}

}  // namespace
}  // namespace bm::test
