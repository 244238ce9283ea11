// A project link's command, read back by the launch parser: the two ends
// live in different modules (fsops writes the link, app reads the launch).
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "app/protocol.h"
#include "fsops/fsops_write_fixture.h"
#include "fsops/shortcut.h"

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

}  // namespace
}  // namespace bm::fsops
