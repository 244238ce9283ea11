// Project links, and the names a project shortcut would take.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>

#include "app/protocol.h"
#include "fsops/shortcut.h"
#include "fsops_write_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// The arguments a POSIX shell makes of a command line.
std::vector<std::string> shell_words(const TempTree& tree, const std::string& command) {
  std::string script = tree.write("words.sh", "set -- " + command + "\nfor a; do printf '%s\\0' \"$a\"; done\n");
  FILE* pipe = ::popen(("/bin/sh " + script).c_str(), "r");
  std::vector<std::string> words;
  std::string word;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  ::pclose(pipe);
  return words;
}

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

// Pasted into a shell, the command starts the program with the project as
// one argument, and the launch parser reads the name back.
TEST(ProjectLink, CommandKeepsTheNameOneArgument) {
  TempTree tree;
  for (std::string name : {"My Proj", "two  blanks", "a\"b", "it's $x"}) {
    ProjectLink link = project_link("/opt/b m", name);
    auto words = shell_words(tree, link.command);
    ASSERT_EQ(words.size(), 2u) << link.command;
    EXPECT_EQ(words[0], "/opt/b m");
    LaunchRequest request = parse_launch_args({"/opt/b m", words[1]}, "/");
    EXPECT_EQ(request.project.value_or("<none>"), name) << link.command;
  }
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
  EXPECT_EQ(create_project_shortcut("p", "d").error(), "unsupported");
  std::string home = std::getenv("HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(create_project_shortcut("p", "d").error(), "바탕 화면 폴더를 찾을 수 없습니다");
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace bm::fsops
