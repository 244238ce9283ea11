// Finding Blender: the configured path trimmed and unquoted, a folder or a
// launcher standing for the program, the search path when nothing is set,
// and only executable regular files.
#include "models/models_blender_locate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/temp_env.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// Makes an empty shell script with its parent folders and hands back the path, so one expression
// both creates the file and names the expected result. The mode is set by chmod once the file
// exists, so the umask has no say in it; 0644 gives a file that is there but can't be executed.
fs::path program(const fs::path& path, mode_t mode = 0755) {
  fs::create_directories(path.parent_path());
  test::write_file(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), mode);
  return path;
}

TEST(FindBlender, AGivenPathIsTheOnlyOneConsidered) {
  TempDir dir;
  // The search path holds a program that would be found, so each nullopt expected below also shows
  // that a given path that fails does not fall back to a search.
  ScopedEnv search("PATH", (dir.path() / "on-path").string());
  program(dir.path() / "on-path" / "blender");
  fs::path real = program(dir.path() / "app" / "blender");
  program(dir.path() / "app" / "blender.exe");
  program(dir.path() / "plain" / "data.txt", 0644);
  fs::create_directories(dir.path() / "empty");
  const std::string app = (dir.path() / "app").string();
  struct Case { std::string given; std::optional<fs::path> found; };
  // The launchers are never created: their names alone, in whatever case, lead to the sibling
  // program, with `.exe` kept when the launcher has it. The last case names the folder above
  // `app`, which shows that subfolders are not searched.
  const Case cases[] = {
      {"  \"" + real.string() + "\"  ", real},
      {"\"\"" + real.string() + "\"", real},
      {app, real},                                   // a folder holds `blender`
      {app + "/BLENDER-LAUNCHER", real},              // the launcher's program beside it
      {app + "/Blender-Launcher.EXE", dir.path() / "app" / "blender.exe"},
      {(dir.path() / "empty").string(), std::nullopt},  // not looked for elsewhere
      {(dir.path() / "plain" / "data.txt").string(), std::nullopt},  // not executable
      {(dir.path() / "missing").string(), std::nullopt},
      {app + "/..", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_blender(c.given), c.found) << c.given;
}

TEST(FindBlender, NothingSetLooksOnTheSearchPathThenTheInstallationFolders) {
  TempDir dir;
  // Neither `none` nor `bin` exists at first, and the empty entry between the colons must not stop
  // the walk before `bin`.
  ScopedEnv search("PATH", (dir.path() / "none").string() + "::" + (dir.path() / "bin").string());
  ScopedEnv files("ProgramFiles", (dir.path() / "pf").string());
  ScopedEnv files64("ProgramW6432", (dir.path() / "pf64").string());
  fs::path foundation = dir.path() / "pf" / "Blender Foundation";
  for (const char* version : {"Blender 3.6", "Blender 4.10", "Blender 4.1"}) program(foundation / version / "blender.exe");
  fs::create_directories(foundation / "Blender 9.9");  // no program in it
  // Trimming and unquoting leave nothing, which counts as nothing set. Of the folders with a
  // program, 4.10 wins because {4, 10} is above {4, 1} and {3, 6}; 9.9 is higher still but holds
  // none.
  EXPECT_EQ(find_blender("  \"\"  "), foundation / "Blender 4.10" / "blender.exe");
  fs::path on_path = program(dir.path() / "bin" / "blender");
  EXPECT_EQ(find_blender(""), on_path);
  ::chmod(on_path.c_str(), 0644);
  EXPECT_EQ(find_blender(""), foundation / "Blender 4.10" / "blender.exe");
  fs::remove_all(dir.path() / "pf");
  EXPECT_EQ(find_blender(""), std::nullopt);
}

TEST(FindBlender, VersionKeysCompareNumberByNumber) {
  using Key = std::vector<uint32_t>;
  // The numbers come from the folder that holds the program, so a bare file name gives an empty
  // key.
  EXPECT_EQ(blender_version_key("/x/Blender 4.10/blender.exe"), (Key{4, 10}));
  EXPECT_EQ(blender_version_key("/x/b99999999999 2/blender.exe"), (Key{2}));  // too large: left out
  EXPECT_EQ(blender_version_key("blender.exe"), Key{});
  EXPECT_LT(blender_version_key("/Blender 4.9/b"), blender_version_key("/Blender 4.10/b"));
  // {4} is a prefix of {4, 0}, and the shorter key sorts first.
  EXPECT_LT(blender_version_key("/Blender 4/b"), blender_version_key("/Blender 4.0/b"));
}

}  // namespace
}  // namespace bm
