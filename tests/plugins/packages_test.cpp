// Plug-in packages from generated ZIP archives: inspection, installation,
// and registration with its checks and naming rules.
#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "plugin_fixture.h"
#include "support/child_process.h"
#include "plugins/plugin_packages.h"
#include "zipfs/zipfs_writer.h"

namespace bm::test {
namespace {

// Builds small ZIP archives and passes them, or bare test libraries, to the plug-in commands of a
// PluginHost. The tests follow a package from the guess at its kind and name, through unpacking
// into the plug-ins folder, to registration. What the test libraries report about themselves comes
// from the script set on the host, which has to be written before they are added. Replies are
// compared as text, so the exact messages and the order of the checks are fixed here too.
struct ZipItem {
  std::string name;
  std::string content;
  std::optional<uint32_t> mode;  // e.g. 0120777 for a symbolic link
};

// A name ending in "/" makes a folder and its content is ignored. Names go in as given, "../"
// included, which the unpacking test needs. An existing file is overwritten.
fs::path make_zip(const fs::path& file, const std::vector<ZipItem>& items) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  zipfs::ZipWriter writer(fd);
  for (const auto& item : items) {
    if (!item.name.empty() && item.name.back() == '/') {
      EXPECT_TRUE(writer.add_folder(item.name).ok());
      continue;
    }
    zipfs::NewFileOptions options;
    options.unix_mode = item.mode;
    EXPECT_TRUE(writer.start_file(item.name, options).ok()) << item.name;
    EXPECT_TRUE(writer.write(item.content.data(), item.content.size()).ok());
  }
  // Writes the central directory at the end of the archive, so it has to come before the close.
  EXPECT_TRUE(writer.finish().ok());
  ::close(fd);
  return file;
}

// Installing loads the library and asks for its name, so an archive meant to install needs the
// real bytes. Where no library gets loaded, "x" is enough.
std::string library_bytes(const std::string& file_name) { return read_file(test_plugin(file_name)); }

TEST(PluginZip, InspectGuessesKindAndName) {
  PluginHost host;
  auto inspect = [&](const std::vector<ZipItem>& items) {
    return host.text("inspect_plugin_zip", {{"path", make_zip(host.dir() / "p.zip", items).string()}});
  };
  // The inf file is found in a subfolder and in any letter case. Its type wins over the a.wcx
  // beside it, and the name is the stem of its file= line.
  EXPECT_EQ(inspect({{"x/PLUGINST.INF", "[plugininstall]\r\nType = WFX\r\nfile=fs/net.wfx64\r\n"}, {"a.wcx", "x"}}),
            R"(ok: {"kind":"wfx","name":"net"})");
  // The inf gives the kind but no file, and the name stays null although a library is present.
  EXPECT_EQ(inspect({{"pluginst.inf", "type=wdx\n"}, {"lib.wdx64", "x"}}), R"(ok: {"kind":"wdx","name":null})");
  // With two type lines, the last one counts.
  EXPECT_EQ(inspect({{"pluginst.inf", "type=wcx\ntype=wlx\n"}}), R"(ok: {"kind":"wlx","name":null})");
  // An unknown type is passed over, and the library's extension decides.
  EXPECT_EQ(inspect({{"pluginst.inf", "type=exe\n"}, {"a.WCX64", "x"}}), R"(ok: {"kind":"wcx","name":"a"})");
  // Two kinds of library leave the kind open, but the first still gives the name.
  EXPECT_EQ(inspect({{"a.wcx64", "x"}, {"b.wdx", "x"}}), R"(ok: {"kind":null,"name":"a"})");
  // The .wfx and .wfx64 forms are one kind, so this is not ambiguous.
  EXPECT_EQ(inspect({{"a.wfx", "x"}, {"a.wfx64", "x"}}), R"(ok: {"kind":"wfx","name":"a"})");
  // An entry whose path climbs out of the archive is not considered at all.
  EXPECT_EQ(inspect({{"../up.wfx64", "x"}, {"readme.txt", "x"}}), R"(ok: {"kind":null,"name":null})");
  EXPECT_EQ(inspect({}), R"(ok: {"kind":null,"name":null})");
  write_file(host.dir() / "plain.txt", "not a zip");
  EXPECT_EQ(host.text("inspect_plugin_zip", {{"path", (host.dir() / "plain.txt").string()}}), "zip 파일이 아닙니다");
  EXPECT_EQ(host.text("inspect_plugin_zip", {{"path", (host.dir() / "none.zip").string()}}).rfind("파일 열기 실패: ", 0),
            0u);
}

TEST(PluginZip, SanitizedNames) {
  // The colon and the slash become underscores, and inner spaces stay.
  EXPECT_EQ(plugins::sanitize_plugin_name("Net: FTP/64"), "Net_ FTP_64");
  // Dots and spaces are trimmed from the ends. Nothing remains here, so the fallback name is used.
  EXPECT_EQ(plugins::sanitize_plugin_name("..."), "plugin");
  EXPECT_EQ(plugins::sanitize_plugin_name(""), "plugin");
  EXPECT_EQ(plugins::sanitize_plugin_name("##"), "__");
  EXPECT_EQ(plugins::sanitize_plugin_name(std::string(100, 'a')), std::string(64, 'a'));
  EXPECT_EQ(plugins::sanitize_plugin_name(" 한글 ."), "한글");
}

TEST(PluginZip, InstallUnpacksSafelyAndRegistersTheBestLibrary) {
  PluginHost host;
  // The name the plug-in reports wins over the one in the request: "Net" is registered, while
  // "Net: FTP" only names the folder.
  host.script({"rootname Net"});
  fs::path outside = host.dir() / "escape";
  auto zip = make_zip(host.dir() / "pkg.zip",
                      {{"fs.wfx", library_bytes("ansifs.wfx64")},
                       {"bin/x64/fs.wfx64", library_bytes("testfs.wfx64")},
                       {"../escape/evil.txt", "x"},
                       {"/abs.txt", "x"},
                       {"link", "/etc", 0120777},
                       {"docs/", ""}});
  Reply r = host.call("install_plugin_from_file",
                      {{"path", zip.string()}, {"kind", "wfx"}, {"extensions", {".FTP"}}, {"name", "Net: FTP"}});
  ASSERT_FALSE(r.is_error()) << r.error;
  fs::path folder = host.dir() / "data" / "com.brindlemoss.app" / "plugins" / "Net_ FTP";
  // The 64-bit library is chosen although it lies deeper and comes after fs.wfx.
  EXPECT_EQ(r.value["path"], (folder / "bin" / "x64" / "fs.wfx64").string());
  EXPECT_EQ(r.value["name"], "Net");
  // ".FTP" loses its dot and its capitals.
  EXPECT_EQ(r.value["extensions"], bm::Json::array({"ftp"}));
  EXPECT_FALSE(fs::exists(outside));
  // exists follows links and /etc is there, so an unpacked link would be seen.
  EXPECT_FALSE(fs::exists(folder / "link"));
  EXPECT_FALSE(fs::exists(host.dir() / "abs.txt"));
  EXPECT_TRUE(fs::is_directory(folder / "docs"));

  // The same library again: refused; a second file-system plug-in of the
  // same root name is numbered.
  EXPECT_EQ(host.text("install_plugin_from_file",
                      {{"path", zip.string()}, {"kind", "wfx"}, {"extensions", bm::Json::array()}, {"name", "Net: FTP"}}),
            "이미 등록된 플러그인입니다");
  std::string other = host.copy_plugin("testfs.wfx64", "other.wfx64");
  Reply bare = host.call("install_plugin_from_file",
                         {{"path", other}, {"kind", "wfx"}, {"extensions", bm::Json::array()}, {"name", "Net FS"}});
  ASSERT_FALSE(bare.is_error()) << bare.error;
  // A bare library gets a folder named after the request and takes that name itself: other.wfx64
  // becomes Net FS/Net FS.wfx64.
  EXPECT_EQ(bare.value["path"], (host.dir() / "data" / "com.brindlemoss.app" / "plugins" / "Net FS" / "Net FS.wfx64").string());
  EXPECT_EQ(bare.value["name"], "Net (2)");
}

TEST(PluginZip, InstallRefusals) {
  PluginHost host;
  auto install = [&](const std::string& path, const std::string& kind) {
    return host.text("install_plugin_from_file",
                     {{"path", path}, {"kind", kind}, {"extensions", bm::Json::array()}, {"name", "p"}});
  };
  auto zip = make_zip(host.dir() / "pkg.zip", {{"a.wcx64", "x"}});
  // Kinds are matched in lower case only, and this is checked before the archive is searched.
  EXPECT_EQ(install(zip.string(), "WFX"), "지원하지 않는 플러그인 종류입니다 (wcx/wlx/wdx/wfx)");
  EXPECT_EQ(install((host.dir() / "none").string(), "wfx"), "플러그인 파일을 찾을 수 없습니다");
  // The archive is valid but holds a library of another kind.
  EXPECT_EQ(install(zip.string(), "wfx"), "압축 안에서 64비트 WFX 플러그인(.wfx64)을 찾지 못했습니다");
  auto lister = make_zip(host.dir() / "lister.zip", {{"v.wlx64", "x"}});
  EXPECT_EQ(install(lister.string(), "wlx"), "WLX 플러그인은 Windows에서만 지원됩니다");
  EXPECT_EQ(host.text("install_plugin_from_url", {{"url", "https://example.invalid/p.zip"},
                                                  {"kind", "wcx"},
                                                  {"extensions", bm::Json::array()},
                                                  {"name", "p"}}),
            "Windows 전용 기능입니다");
  // An unknown kind is refused before the platform is considered. The known kind above gets the
  // platform answer instead.
  EXPECT_EQ(host.text("install_plugin_from_url",
                      {{"url", "x"}, {"kind", "zip"}, {"extensions", bm::Json::array()}, {"name", "p"}}),
            "지원하지 않는 플러그인 종류입니다 (wcx/wlx/wdx/wfx)");
}

// Rewrites the uncompressed size that the headers of a one-entry archive declare.
void declare_size(const fs::path& file, uint32_t size) {
  std::string bytes = read_file(file);
  // ZIP numbers are little-endian: 1000 is 0x3E8 and is stored as E8 03 00 00.
  auto put32 = [&](size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((size >> (8 * i)) & 0xFF);
  };
  // The local header starts at byte 0 and holds the uncompressed size at offset 22.
  put32(22);
  // The central directory repeats the size at offset 24 of its record. Both copies change so that
  // the headers agree with each other and only the data contradicts them.
  put32(bytes.rfind("PK\x01\x02") + 24);
  write_file(file, bytes);
}

// A package entry whose data inflates far past its declared size stops at
// that size; the install fails and leaves no folder behind. Run in a child
// with a capped address space and a time limit.
TEST(PluginZip, AnEntryLongerThanDeclaredFailsTheInstall) {
  PluginHost host;
  fs::path folder = host.dir() / "data" / "com.brindlemoss.app" / "plugins" / "bomb";
  // 16 MiB of zeros, which compress to very little.
  auto zip = make_zip(host.dir() / "bomb.zip", {{"bomb.wcx64", std::string(16u << 20, '\0')}});
  declare_size(zip, 1000);
  // A failed expectation inside the child would not reach this process, so the verdict travels
  // back as the return value and the actual answer goes to stderr.
  auto run = run_capped([&] {
    std::string answer = host.text("install_plugin_from_file", {{"path", zip.string()},
                                                                {"kind", "wcx"},
                                                                {"extensions", bm::Json::array({"bmb"})},
                                                                {"name", "bomb"}});
    const std::string expected = "압축 해제 실패: invalid Zip archive: Data longer than the declared size";
    if (answer != expected) std::fprintf(stderr, "answer: %s\n", answer.c_str());
    return answer == expected ? 0 : 1;
  });
  EXPECT_TRUE(run.passed()) << run.describe();
  EXPECT_FALSE(fs::exists(folder));
}

TEST(PluginAdd, ChecksAndNames) {
  PluginHost host;
  // The backslashes around the root name must not reach the registered name. Field 1 has type 0,
  // which ends the list, so only Title appears in the fields below.
  host.script({"rootname _\\FTP\\_", "field 0 8 Title -", "field 1 0 - -"});
  auto add = [&](const std::string& path, const std::string& kind) {
    return host.call("plugins_add", {{"path", path}, {"kind", kind}, {"extensions", {" .ZIP "}}});
  };
  // Gives the name or the error text, so one comparison covers both outcomes.
  auto name_of = [&](const Reply& r) { return r.is_error() ? r.error : r.value["name"].get<std::string>(); };
  EXPECT_EQ(name_of(add(test_plugin("testfs.wfx64"), "wfx")), "FTP");
  std::string second = host.copy_plugin("testfs.wfx64", "two.wfx64");
  std::string third = host.copy_plugin("testfs.wfx64", "three.wfx64");
  EXPECT_EQ(name_of(add(second, "wfx")), "FTP (2)");
  Reply r3 = add(third, "wfx");
  EXPECT_EQ(name_of(r3), "FTP (3)");
  // Added within one millisecond or not, each has an id of its own.
  std::set<std::string> ids;
  for (const auto& def : host.app().states().get<PluginRegistry>()->plugins) ids.insert(def.id);
  EXPECT_EQ(ids.size(), 3u);
  // Removing FTP (2) frees its number for the next one.
  auto registry = host.app().states().get<PluginRegistry>();
  // Plug-ins are kept in the order they were added, so index 1 is FTP (2).
  std::string second_id = registry->plugins[1].id;
  EXPECT_EQ(host.text("plugins_remove", {{"id", second_id}}), "ok: null");
  // FTP and FTP (3) are left, and the lowest free number is taken rather than the next higher one.
  EXPECT_EQ(name_of(add(host.copy_plugin("testfs.wfx64", "four.wfx64"), "wfx")), "FTP (2)");

  // The same path with other ASCII letter case counts as registered.
  std::string upper = host.copy_plugin("testfs.wfx64", "THREE.wfx64");
  EXPECT_EQ(name_of(add(upper, "wfx")), "이미 등록된 플러그인입니다");
  Reply content = add(test_plugin("testcontent.wdx64"), "wdx");
  ASSERT_FALSE(content.is_error()) << content.error;
  EXPECT_EQ(content.value["name"], "testcontent");
  EXPECT_EQ(content.value["fields"].dump(), R"([{"index":0,"name":"Title","ftype":8,"units":""}])");
  // " .ZIP " has lost its spaces, its dot and its capitals.
  EXPECT_EQ(content.value["extensions"], bm::Json::array({"zip"}));
  EXPECT_EQ(content.value["id"].get<std::string>().rfind("wdx-", 0), 0u);
  EXPECT_EQ(name_of(add(test_plugin("testarc.wcx64"), "wcx")), "testarc");

  // A folder exists but is not a plug-in file.
  EXPECT_EQ(name_of(add(host.dir().string(), "wfx")), "플러그인 파일을 찾을 수 없습니다");
  // A missing file is reported before the platform's refusal of wlx, which the next line gets with
  // a file that exists.
  EXPECT_EQ(name_of(add((host.dir() / "none.wlx").string(), "wlx")), "플러그인 파일을 찾을 수 없습니다");
  EXPECT_EQ(name_of(add(test_plugin("testarc.wcx64"), "wlx")), "WLX 플러그인은 Windows에서만 지원됩니다");
  EXPECT_EQ(name_of(add(test_plugin("testarc.wcx64"), "wfx64")), "지원하지 않는 플러그인 종류입니다 (wcx/wlx/wdx/wfx)");
  // The extension is not trusted: a library is refused when it lacks a function its kind must
  // export, and the message names that function.
  EXPECT_EQ(name_of(add(test_plugin("testarc.wcx64"), "wdx")), "WDX 플러그인이 아닙니다 (ContentGetSupportedField 없음)");
  EXPECT_EQ(name_of(add(test_plugin("testarc.wcx64"), "wfx")), "WFX 플러그인이 아닙니다 (FsFindClose 없음)");
  // This library passes the FsFindClose check and fails on the other two required functions.
  EXPECT_EQ(name_of(add(test_plugin("halffs.wfx64"), "wfx")), "WFX 필수 함수(FsFindFirst/FsFindNext)를 찾을 수 없습니다");
  EXPECT_EQ(name_of(add(test_plugin("testfs.wfx64"), "wcx")), "WCX 플러그인이 아닙니다 (CloseArchive 없음)");
}

TEST(Lister, FixedAnswersOnThisPlatform) {
  PluginHost host;
  EXPECT_EQ(host.text("wlx_view", {{"filePath", ""}}), "WLX 플러그인은 Windows에서만 지원됩니다");
  EXPECT_EQ(host.text("wlx_search", {{"text", "a"}, {"matchCase", true}, {"wholeWords", false}, {"backwards", false},
                                     {"first", true}}),
            "WLX 플러그인은 Windows에서만 지원됩니다");
  // Argument types are checked before the fixed answer is given, and the error names the argument.
  EXPECT_NE(host.text("wlx_search", {{"text", "a"}, {"matchCase", "yes"}, {"wholeWords", false}, {"backwards", false},
                                     {"first", true}})
                .find("matchCase"),
            std::string::npos);
  // Closing and asking for the session succeed with null even though no viewer can be open.
  EXPECT_EQ(host.text("wlx_close"), "ok: null");
  EXPECT_EQ(host.text("wlx_session_info"), "ok: null");
}

}  // namespace
}  // namespace bm::test
