// Project links, and the names a project shortcut would take.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>

#include "fsops/shortcut.h"
#include "fsops_write_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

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
  for (const auto& c : cases) EXPECT_EQ(clean_shortcut_name(c.name), c.clean) << c.name;

  TempTree tree;
  std::string desktop = tree.mkdir("Desktop");
  std::string first = desktop + "/brindlemoss \u2013 p.lnk";
  EXPECT_EQ(free_shortcut_path(desktop, "p"), first);
  tree.write("Desktop/brindlemoss \u2013 p.lnk", "");
  EXPECT_EQ(free_shortcut_path(desktop, "p"), desktop + "/brindlemoss \u2013 p (2).lnk");
  tree.write("Desktop/brindlemoss \u2013 p (2).lnk", "");
  EXPECT_EQ(free_shortcut_path(desktop, "p"), desktop + "/brindlemoss \u2013 p (3).lnk");
}

TEST(ProjectShortcut, AnswersUnsupportedOrMissingHome) {
  EXPECT_EQ(create_project_shortcut("p", "d").message(), "unsupported");
  std::string home = std::getenv("HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(create_project_shortcut("p", "d").message(), "바탕 화면 폴더를 찾을 수 없습니다");
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace bm::fsops
