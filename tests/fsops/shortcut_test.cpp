// Project links, the names a project shortcut takes, and the desktop entry written.
#include <gtest/gtest.h>
#include <stdio.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/temp_env.h"
#include "fsops/shortcut.h"
#include "fsops_write_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Checks how a project name becomes a URL, a shell command, a file name and finally a desktop
// entry on disk. The pure functions are tested with tables, while create_project_shortcut runs
// against temporary home folders. That function finds its folder through HOME and the
// user-dirs.dirs configuration, so those variables must point into a temporary tree before it is
// called.
TEST(ProjectLink, UrlAndCommand) {
  struct Case {
    std::string name;
    std::string url;
    std::string command;
  } cases[] = {
      {"My Proj", "brindlemoss://project/My%20Proj", R"("/opt/bm" "/PROJECT=\"My Proj\"")"},
      {"  pad ", "brindlemoss://project/pad", R"("/opt/bm" "/PROJECT=\"  pad \"")"},
      {"a\"b", "brindlemoss://project/a%22b", R"("/opt/bm" "/PROJECT=\"a\"b\"")"},
      {"\xEA\xB0\x80", "brindlemoss://project/%EA%B0%80", "\"/opt/bm\" \"/PROJECT=\\\"\xEA\xB0\x80\\\"\""},
      {"-._~/", "brindlemoss://project/-._~%2F", R"("/opt/bm" "/PROJECT=\"-._~/\"")"},
      {"$HOME`x`", "brindlemoss://project/%24HOME%60x%60", R"("/opt/bm" "/PROJECT=\"\$HOME\`x\`\"")"},
  };
  // The URL trims outer spaces and percent-encodes the rest as UTF-8, with "-._~" left alone and
  // "/" turned into %2F. The command keeps the spaces, and puts a backslash before "$" and the
  // backquote so that a shell does not expand them inside double quotes.
  for (const auto& c : cases) {
    ProjectLink link = project_link("/opt/bm", c.name);
    EXPECT_EQ(link.url, c.url) << c.name;
    EXPECT_EQ(link.command, c.command) << c.name;
  }
  EXPECT_EQ(project_argument("a\"b"), R"(/PROJECT="a\"b")");
}

TEST(ProjectShortcut, CleanNamesAndFreeFileNames) {
  struct Case {
    std::string name;
    std::string clean;
  } cases[] = {
      {"a:b*c", "a b c"}, {"   ", "project"}, {"...", "project"},
      {"plan2.", "plan2"}, {"one\ttwo", "one two"}, {" x . ", "x"}, {"a\x7F" "b", "a b"},
  };
  // Forbidden and control characters become spaces, then spaces and dots are trimmed from the end:
  // " x . " gives "x". A name with nothing left becomes "project". The last literal is split
  // because "b" would otherwise be read as part of the hex escape.
  for (const auto& c : cases) EXPECT_EQ(clean_shortcut_name(c.name), c.clean) << c.name;

  TempTree tree;
  std::string desktop = tree.mkdir("Desktop");
  std::string first = desktop + "/brindlemoss \u2013 p.lnk";
  // The call only picks a name and creates nothing, so the test writes each file itself before
  // asking for the next. Numbering starts at (2).
  EXPECT_EQ(free_shortcut_path(desktop, "p", ".lnk"), first);
  tree.write("Desktop/brindlemoss \u2013 p.lnk", "");
  EXPECT_EQ(free_shortcut_path(desktop, "p", ".lnk"), desktop + "/brindlemoss \u2013 p (2).lnk");
  tree.write("Desktop/brindlemoss \u2013 p (2).lnk", "");
  EXPECT_EQ(free_shortcut_path(desktop, "p", ".lnk"), desktop + "/brindlemoss \u2013 p (3).lnk");
}

// HOME pointed at a folder of the test for as long as it lives.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) : old_(std::getenv("HOME")) { ::setenv("HOME", home.c_str(), 1); }
  ~ScopedHome() {
    if (old_) ::setenv("HOME", old_->c_str(), 1);
    else ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> old_;
};

// A file that cannot be opened reads as an empty string.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProjectShortcut, WritesAnExecutableDesktopEntryUnderAFreeName) {
  TempTree tree;
  std::string desktop = tree.mkdir("Desktop");
  // Declared after the tree, so HOME is put back before the tree is deleted.
  ScopedHome home(tree.root());
  auto first = create_project_shortcut("50% \"off\" $x", "Open it\nnow");
  ASSERT_TRUE(first.ok()) << first.message();
  // The file name loses the quotes but keeps "%" and "$", which matter only in the Exec line.
  EXPECT_EQ(first.value(), desktop + "/brindlemoss \u2013 50% off $x.desktop");
  auto exe = executable_path();
  ASSERT_TRUE(exe.ok());
  std::string text = read_all(first.value());
  EXPECT_NE(text.find("Name=brindlemoss \u2013 50% off $x\n"), std::string::npos) << text;
  // The line break is written as a backslash and "n", since a raw one would end the value and
  // start a new line in the entry.
  EXPECT_NE(text.find("Comment=Open it\\nnow\n"), std::string::npos) << text;
  // Exec: each argument quoted for the desktop (\" \$ \\ escaped, then
  // backslashes doubled as in every value) and "%" doubled.
  EXPECT_NE(text.find("Exec=\"" + exe.value() + R"(" "/PROJECT=\\"50%% \\\\\\"off\\\\\\" \\$x\\"")" "\n"), std::string::npos) << text;
  struct stat st {};
  ASSERT_EQ(::stat(first.value().c_str(), &st), 0);
  // The execute bits are part of the result.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The first file is still there, so the same name gets a number instead of replacing it.
  auto second = create_project_shortcut("50% \"off\" $x", "d");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value(), desktop + "/brindlemoss \u2013 50% off $x (2).desktop");
}

TEST(ProjectShortcut, GoesToTheUserFoldersDesktopElseTheHomeFolder) {
  struct Case {
    const char* user_dirs;  // user-dirs.dirs, nullptr for none
    std::vector<std::string> folders;
    std::string expected;  // below the home folder
  };
  // A configured folder that is missing leads to the home folder even when Desktop exists. A
  // relative value is ignored, as if nothing were configured, and Desktop is used.
  const std::vector<Case> cases = {
      {nullptr, {"Desktop"}, "Desktop"},
      {nullptr, {}, ""},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n", {"바탕 화면", "Desktop"}, "바탕 화면"},
      {"XDG_DESKTOP_DIR=\"$HOME/with \\\"quote\\\"\"\n", {"with \"quote\""}, "with \"quote\""},
      {"XDG_DESKTOP_DIR=\"$HOME/gone\"\n", {"Desktop"}, ""},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", {"Desktop"}, ""},
      {"XDG_DESKTOP_DIR=\"relative/not allowed\"\n", {"Desktop"}, "Desktop"},
  };
  for (const auto& c : cases) {
    // A new tree each round keeps folders and shortcuts of one case from changing the next, where
    // a leftover file would add "(2)".
    TempTree tree;
    bm::test::ScopedEnv home("HOME", tree.root());
    // The configuration folder is set along with HOME, so a value from the surrounding session
    // cannot lead to another user-dirs.dirs.
    bm::test::ScopedEnv config("XDG_CONFIG_HOME", tree.root() + "/.config");
    tree.mkdir(".config");
    if (c.user_dirs != nullptr) tree.write(".config/user-dirs.dirs", c.user_dirs);
    for (const auto& f : c.folders) tree.mkdir(f);
    auto made = create_project_shortcut("p", "d");
    ASSERT_TRUE(made.ok()) << made.message();
    // An empty expectation stands for the home folder itself, without a trailing slash.
    std::string folder = c.expected.empty() ? tree.root() : tree.root() + "/" + c.expected;
    EXPECT_EQ(made.value(), folder + "/brindlemoss \u2013 p.desktop") << (c.user_dirs ? c.user_dirs : "none");
  }
  // An absolute desktop folder anywhere.
  TempTree tree, elsewhere;
  std::string desktop = elsewhere.mkdir("desk");
  bm::test::ScopedEnv home("HOME", tree.root());
  // Here the configuration folder is the tree itself, so user-dirs.dirs lies directly in its root.
  bm::test::ScopedEnv config("XDG_CONFIG_HOME", tree.root());
  tree.write("user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop + "\"\n");
  auto made = create_project_shortcut("p", "d");
  ASSERT_TRUE(made.ok()) << made.message();
  EXPECT_EQ(made.value(), desktop + "/brindlemoss \u2013 p.desktop");
  ::unsetenv("HOME");
  // Without HOME the call fails, although the configuration still names an existing absolute
  // folder.
  EXPECT_EQ(create_project_shortcut("p", "d").message(), "바탕 화면 폴더를 찾을 수 없습니다");
}

}  // namespace
}  // namespace bm::fsops
