// Shell links made byte by byte, read by the recent-files list and by
// resolve_shortcut.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fsops/recent.h"
#include "fsops/recent_shell_link.h"
#include "fsops/shortcut.h"
#include "fsops_write_fixture.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Builds Windows shell links as raw bytes and checks what parse_shell_link, shell_link_target,
// recent_files_in and resolve_shortcut make of them. The put helpers write little-endian numbers
// at fixed offsets; the LinkInfo builders use them to make one block, and link_bytes sets that
// block between the header and the counted strings. Pure parsing tests go through target_of, while
// the RecentFiles fixture writes the bytes into a folder with a chosen time of use. Flags, offsets
// and sizes must agree with what is appended, or the reader looks in the wrong place.
void put_u16(std::string& s, size_t at, uint32_t v) {
  // Growing on demand lets a write at the very end append, as counted does on an empty string and
  // link_bytes does at offset 76.
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_u32(std::string& s, size_t at, uint32_t v) {
  put_u16(s, at, v & 0xFFFF);
  put_u16(s, at + 2, v >> 16);
}

// Each character becomes itself plus a zero byte, which is UTF-16 for ASCII only; text beyond
// ASCII would need a real conversion.
std::string utf16le(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// LinkInfo with a local base path and suffix, as bytes (ANSI) or wide text.
std::string local_link_info(const std::string& base, const std::string& suffix, bool wide = false) {
  // The wide form needs the longer 36-byte header, because its two offsets sit at 28 and 32, past
  // the end of the 28-byte one.
  std::string info(wide ? 36 : 28, '\0');
  put_u32(info, 4, static_cast<uint32_t>(info.size()));
  put_u32(info, 8, 0x1);
  size_t base_at = info.size();
  // The terminator is one zero character: two bytes in wide text, one in ANSI.
  info += wide ? utf16le(base) + std::string(2, '\0') : base + std::string(1, '\0');
  size_t suffix_at = info.size();
  info += wide ? utf16le(suffix) + std::string(2, '\0') : suffix + std::string(1, '\0');
  put_u32(info, wide ? 28 : 16, static_cast<uint32_t>(base_at));
  // An empty suffix gets offset 0, though its terminator is still appended above.
  put_u32(info, wide ? 32 : 24, suffix.empty() ? 0 : static_cast<uint32_t>(suffix_at));
  // The total goes in last, when the length is known. For a wide "C:\W" without suffix it is 36 +
  // 10 + 2 = 48.
  put_u32(info, 0, static_cast<uint32_t>(info.size()));
  return info;
}

// The network block has its own 20-byte header, and offsets inside it count from its own start.
// For "\\srv\share" with no suffix it takes 20 + 11 + 1 = 32 bytes, so the suffix offset is 60 and
// the total size 61.
std::string network_link_info(const std::string& net_name, const std::string& suffix) {
  std::string info(28, '\0');
  put_u32(info, 4, 28);
  put_u32(info, 8, 0x2);
  put_u32(info, 20, 28);  // the network link right after the header
  std::string network(20, '\0');
  put_u32(network, 8, 20);
  network += net_name + std::string(1, '\0');
  put_u32(network, 0, static_cast<uint32_t>(network.size()));
  info += network;
  put_u32(info, 24, static_cast<uint32_t>(info.size()));
  info += suffix + std::string(1, '\0');
  put_u32(info, 0, static_cast<uint32_t>(info.size()));
  return info;
}

// The count is in UTF-16 units, not bytes, and no terminator follows. For ASCII text the units
// equal text.size().
std::string counted(const std::string& text) {
  std::string out;
  put_u16(out, 0, static_cast<uint32_t>(text.size()));
  return out + utf16le(text);
}

// Tests fill this with designated initializers, which must keep the order of the fields here.
struct LinkSpec {
  std::string link_info{};      // empty: none
  std::string relative_path{};  // empty: none
  std::string working_dir{};
  std::string arguments{};
  uint32_t attributes = 0;
  uint32_t size = 0;
  bool id_list = true;
};

// Lays out the 76-byte header, the optional ID list, the LinkInfo block and then the strings. A
// part left empty in the spec gets neither a flag nor any bytes.
std::string link_bytes(const LinkSpec& spec) {
  std::string out(76, '\0');
  put_u32(out, 0, 76);
  // The name flag is set without a condition because a name string is written for every link.
  uint32_t flags = link_flag::is_unicode | link_flag::has_name;
  if (spec.id_list) flags |= link_flag::has_id_list;
  if (!spec.link_info.empty()) flags |= link_flag::has_link_info;
  if (!spec.relative_path.empty()) flags |= link_flag::has_relative_path;
  if (!spec.working_dir.empty()) flags |= link_flag::has_working_dir;
  if (!spec.arguments.empty()) flags |= link_flag::has_arguments;
  put_u32(out, 20, flags);
  put_u32(out, 24, spec.attributes);
  put_u32(out, 52, spec.size);
  if (spec.id_list) {
    // Six filler bytes behind a 16-bit length; a reader has to skip them by that length to reach
    // LinkInfo at offset 84.
    std::string ids(6, '\x11');
    put_u16(out, 76, static_cast<uint32_t>(ids.size()));
    out += ids;
  }
  out += spec.link_info + counted("a name");
  // The format fixes this order, and strings carry no tag, so only the flags tell a reader which
  // one comes next.
  for (const auto* text : {&spec.relative_path, &spec.working_dir, &spec.arguments}) {
    if (!text->empty()) out += counted(*text);
  }
  return out;
}

// Turns both kinds of failure into text, so one table can hold paths, unreadable links and links
// without a target.
std::string target_of(const std::string& bytes, std::string_view base = "C:\\U") {
  auto link = parse_shell_link(bytes);
  if (!link) return "<no link>";
  return shell_link_target(*link, base, '\\').value_or("<no target>");
}

TEST(ShellLink, TargetsFromEachPlace) {
  // One byte below the 56-byte minimum that the table names.
  std::string short_file = link_bytes({}).substr(0, 55);
  std::string wrong_header = link_bytes({.relative_path = "x"});
  put_u32(wrong_header, 0, 75);
  struct Case {
    const char* what;
    std::string bytes;
    std::string target;
  } cases[] = {
      {"local ansi with suffix", link_bytes({.link_info = local_link_info("C:\\Docs\\", "a.txt")}),
       "C:\\Docs\\a.txt"},
      {"local wide", link_bytes({.link_info = local_link_info("C:\\W", "", true)}), "C:\\W"},
      {"euc-kr bytes", link_bytes({.link_info = local_link_info("C:\\\xB0\xA1", "")}),
       "C:\\\xEA\xB0\x80"},
      {"malformed euc-kr falls back to utf-8", link_bytes({.link_info = local_link_info("C:\\\xC9\xA1", "")}),
       "C:\\\xC9\xA1"},
      {"network with suffix", link_bytes({.link_info = network_link_info("\\\\srv\\share\\", "a.txt")}),
       "\\\\srv\\share\\a.txt"},
      {"network alone", link_bytes({.link_info = network_link_info("\\\\srv\\share", "")}),
       "\\\\srv\\share"},
      {"one-byte path falls to the relative path",
       link_bytes({.link_info = local_link_info("C", ""), .relative_path = "..\\..\\x.txt"}),
       "C:\\x.txt"},
      {"no id list", link_bytes({.relative_path = "b", .id_list = false}), "C:\\U\\b"},
      {"no relative path: no target", link_bytes({.link_info = local_link_info("", "")}), "<no target>"},
      {"shorter than 56 bytes", short_file, "<no link>"},
      {"header size not 76", wrong_header, "<no link>"},
      {"string data cut short", link_bytes({.relative_path = "abc"}).substr(0, 88), "<no target>"},
  };
  for (const auto& c : cases) EXPECT_EQ(target_of(c.bytes), c.target) << c.what;
}

TEST(ShellLink, RelativePathsAgainstTheFolder) {
  std::string recent = "C:\\U\\AppData\\Roaming\\Microsoft\\Windows\\Recent";
  struct Case {
    std::string base;
    std::string relative;
    char separator;
    std::string path;
  } cases[] = {
      {recent, "..\\..\\x.txt", '\\', "C:\\U\\AppData\\Roaming\\Microsoft\\x.txt"},
      {recent + "\\", ".\\a/./b", '\\', recent + "\\a\\b"},
      {"C:\\U", "..\\..\\..\\y", '\\', "C:\\y"},
      {"/home/u/links", "../docs/a.txt", '/', "/home/u/docs/a.txt"},
      {"/home", "../../../etc", '/', "/etc"},
  };
  // Two ".." steps take Recent and Windows off the first base. The second case shows that "."
  // steps vanish, that "/" also separates when "\" is the separator, and that a trailing separator
  // on the base adds no empty part.
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_link_relative_path(c.base, c.relative, c.separator), c.path) << c.relative;
  }
}

class RecentFiles : public ::testing::Test {
 protected:
  // The time is set after the write, since writing would replace it with the present.
  std::string add(const std::string& name, const LinkSpec& spec, time_t used) {
    std::string path = tree_.write("Recent/" + name, link_bytes(spec));
    tree_.set_mtime("Recent/" + name, used);
    return path;
  }
  // A failure is recorded and an empty list returned, so value() is not called on an error.
  std::vector<FileEntry> list() {
    auto r = recent_files_in(tree_.path("Recent"));
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.value() : std::vector<FileEntry>{};
  }
  TempTree tree_;
};

TEST_F(RecentFiles, MergesDropsAndSortsTargets) {
  std::string file = tree_.write("docs/a.txt", "abc");
  add("one.lnk", {.link_info = local_link_info(file, "")}, 10);
  // Same target as one.lnk, so the two merge and the later use counts: 20 seconds becomes 20000 in
  // the entry. The capital extension is accepted too.
  add("two.LNK", {.link_info = local_link_info(file, "")}, 20);
  add("net.lnk", {.link_info = network_link_info("\\\\srv\\share\\", "Dir"), .attributes = 0x10}, 15);
  // Differs from net.lnk only in letter case, so it merges with it and the newer time, 15, stays.
  add("NET2.lnk", {.link_info = network_link_info("\\\\SRV\\SHARE\\", "dir"), .attributes = 0}, 5);
  // A local target that does not exist is dropped, even with a recent use; the network targets
  // stay in the list.
  add("gone.lnk", {.link_info = local_link_info(tree_.path("missing"), "")}, 30);
  // Neither this name nor the next ends in ".lnk". Reading either would raise the file's time to
  // 40000.
  add("lnk", {.link_info = local_link_info(file, "")}, 40);
  add(".lnk.txt", {.link_info = local_link_info(file, "")}, 40);
  tree_.write("Recent/bad.lnk", "not a link");

  auto entries = list();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, file);
  EXPECT_EQ(entries[0].modified, 20000);
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_EQ(entries[0].ext, "txt");
  EXPECT_EQ(entries[1].name, entries[1].path.substr(entries[1].path.rfind('\\') + 1));
  // Folder order decides which link is read first, so both spellings pass as long as the folder
  // flag comes from the same link as the name.
  EXPECT_TRUE(entries[1].is_dir == (entries[1].name == "Dir"));  // the first spelling read wins
  EXPECT_EQ(entries[1].modified, 15000);
  EXPECT_EQ(entries[1].size, 0u);
}

TEST_F(RecentFiles, KeepsTheNewestThreeHundred) {
  // One link above the limit, with times 1000 to 1300, so f0 is the oldest and the one that falls
  // out.
  for (int i = 0; i < 301; ++i) {
    add("n" + std::to_string(i) + ".lnk",
        {.link_info = network_link_info("\\\\srv\\s", "f" + std::to_string(i))}, 1000 + i);
  }
  auto entries = list();
  ASSERT_EQ(entries.size(), 300u);
  EXPECT_EQ(entries.front().name, "f300");
  EXPECT_EQ(entries.back().name, "f1");
}

TEST(RecentFilesCommand, NeedsAppData) {
  const char* old = std::getenv("APPDATA");
  ::unsetenv("APPDATA");
  EXPECT_EQ(recent_files().message(), "APPDATA 환경 변수가 없습니다");
  TempTree tree;
  ::setenv("APPDATA", tree.root().c_str(), 1);
  // The fresh tree has no folder for recent items below it, hence ENOENT.
  EXPECT_EQ(recent_files().message(), "최근 항목 폴더를 열 수 없습니다: " + os_error_text(ENOENT));
  if (old != nullptr) ::setenv("APPDATA", old, 1);
  else ::unsetenv("APPDATA");
}

TEST(ResolveShortcut, ReadsTargetArgumentsAndFolder) {
  TempTree tree;
  // The relative path starts from the link's own folder: links/ plus "../app/run" gives app/run in
  // the tree. That file is never created, so the target need not exist.
  std::string link = tree.write(
      "links/p.lnk", link_bytes({.relative_path = "../app/run", .working_dir = "/opt/app",
                                 .arguments = "/PROJECT=\"x\"", .attributes = 0}));
  auto info = resolve_shortcut(link);
  ASSERT_TRUE(info.ok()) << info.message();
  EXPECT_EQ(shortcut_info_json(info.value()).dump(),
            R"({"target":")" + tree.path("app/run") +
                R"(","args":"/PROJECT=\"x\"","workingDir":"/opt/app","isDir":false})");

  std::string folder_link =
      tree.write("links/d.lnk", link_bytes({.link_info = local_link_info("/srv/data", ""), .attributes = 0x10}));
  // The folder answer comes from attribute 0x10 in the link.
  EXPECT_TRUE(resolve_shortcut(folder_link).value().is_dir);

  // Unreadable content and a missing file give the same message.
  for (std::string bad : {tree.write("plain.txt", "text"), tree.path("missing.lnk")}) {
    EXPECT_EQ(resolve_shortcut(bad).message(), "바로 가기를 해석할 수 없습니다") << bad;
  }
}

}  // namespace
}  // namespace bm::fsops
