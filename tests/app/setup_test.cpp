/*
 * Checks what start-up leaves on disk and in memory: plugins.json read or set aside as
 * plugins.corrupt.json, the private temporary folder made and emptied, and the app's states
 * filled. The registry tests put a file into a fresh folder, call load_plugin_registry, then look
 * at both the returned list and the files that remain. The PrivateTemp tests point XDG_RUNTIME_DIR
 * at a folder of their own and poll for the end state, because part of the deletion runs on
 * another thread. The last test runs setup_app as a whole on a fake app.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/setup.h"
#include "app/private_files.h"
#include "base/jobs.h"
#include "base/paths.h"
#include "board/pur_state.h"
#include "clipboard/clipboard_state.h"
#include "search/search_registry.h"
#include "term/term_state.h"
#include "base/watch_registry.h"
#include "plugins/plugin_registry.h"
#include "support/fake_app.h"
#include "temp_env.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// A complete entry without the optional "detect" and "fields"; the tests paste it between the
// brackets of a plugins list.
const std::string kEntry = R"({"id":"wcx-1","name":"Z","path":"/p/z.so","kind":"wcx","extensions":["zip"],"enabled":true})";

struct RegistryCase {
  const char* what;
  std::optional<std::string> file;  // plugins.json's bytes; nullopt: no file
  size_t plugins;
  // True when the bytes must move to plugins.corrupt.json and plugins.json must be gone.
  bool set_aside;
};

TEST(PluginRegistryFile, StartUpReadsOrSetsAside) {
  // A file is taken or refused as a whole: "second plugins key" holds a sound entry and still
  // yields 0 plugins. An unknown extra key is let through, a repeated one is not. In the array
  // form the place of a value stands for its key, so the same fields come without names.
  const RegistryCase cases[] = {
      {"no file", std::nullopt, 0, false},
      {"empty list", R"({"plugins":[]})", 0, false},
      {"white space after", "{\"plugins\":[]}\n \t", 0, false},
      {"empty object", "{}", 0, true},
      {"extra key", R"({"plugins":[)" + kEntry + R"(],"theme":"x"})", 1, false},
      {"entry without enabled", R"({"plugins":[{"id":"a","name":"n","path":"p","kind":"wcx","extensions":[]}]})", 0, true},
      {"fields null", R"({"plugins":[{"id":"a","name":"n","path":"p","kind":"wcx","extensions":[],"enabled":true,"fields":null}]})", 0, true},
      {"second plugins key", R"({"plugins":[)" + kEntry + R"(],"plugins":[]})", 0, true},
      {"repeated key in an entry", R"({"plugins":[{"id":"a","id":"b","name":"n","path":"p","kind":"wcx","extensions":[],"enabled":true}]})", 0, true},
      {"trailing text", R"({"plugins":[]} x)", 0, true},
      {"malformed", R"({"plugins":[)", 0, true},
      {"array form", R"([[["a","n","p","wdx",[],false]]])", 1, false},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    auto file = dir.path() / "plugins.json";
    if (c.file) write_file(file, *c.file);
    // The call both returns the list and moves a refused file, so the checks below cover the two
    // results of one call.
    auto plugins = load_plugin_registry(file);
    EXPECT_EQ(plugins.size(), c.plugins) << c.what;
    EXPECT_EQ(fs::exists(dir.path() / "plugins.corrupt.json"), c.set_aside) << c.what;
    // For "no file" this also proves that loading does not create plugins.json.
    EXPECT_EQ(fs::exists(file), c.file.has_value() && !c.set_aside) << c.what;
    if (c.set_aside) {
      // Reading the optional is fine here, as each row with set_aside true also has a file.
      EXPECT_EQ(read_file(dir.path() / "plugins.corrupt.json"), *c.file) << c.what;
    }
  }
}

// Leaving "fields" out is allowed and gives an empty list, while "fields":null in the table above
// gets the file refused.
TEST(PluginRegistryFile, AnEntryWithoutDetectAndFieldsTakesTheirDefaults) {
  test::TempDir dir;
  write_file(dir.path() / "plugins.json", R"({"plugins":[)" + kEntry + "]}");
  auto plugins = load_plugin_registry(dir.path() / "plugins.json");
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugin_def_to_json(plugins[0]).dump(),
            R"({"id":"wcx-1","name":"Z","path":"/p/z.so","kind":"wcx","extensions":["zip"],"enabled":true,"detect":null,"fields":[]})");
}

TEST(PluginRegistryFile, BytesThatAreNotUtf8LeaveTheFileAlone) {
  test::TempDir dir;
  // The byte 0xFF occurs nowhere in UTF-8. Such a file gives an empty list like a malformed one,
  // but stays under its own name.
  const std::string bytes = "{\"plugins\":[{\"id\":\"\xff\"}]}";
  write_file(dir.path() / "plugins.json", bytes);
  EXPECT_TRUE(load_plugin_registry(dir.path() / "plugins.json").empty());
  EXPECT_EQ(read_file(dir.path() / "plugins.json"), bytes);
  EXPECT_FALSE(fs::exists(dir.path() / "plugins.corrupt.json"));
}

TEST(PluginRegistryFile, AnOlderSetAsideFileIsReplaced) {
  test::TempDir dir;
  write_file(dir.path() / "plugins.corrupt.json", "older");
  // An empty object is refused for want of its plugins key, so it is moved onto the name the older
  // file already holds.
  write_file(dir.path() / "plugins.json", "{}");
  load_plugin_registry(dir.path() / "plugins.json");
  EXPECT_EQ(read_file(dir.path() / "plugins.corrupt.json"), "{}");
}

// Runs with the private temporary folder inside a fresh folder of its own.
class PrivateTemp : public ::testing::Test {
 protected:
  // The order of these three members matters: env and folder are built from runtime, and on the
  // way out the variable is restored before the folder is deleted.
  test::TempDir runtime;
  test::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
  fs::path folder = runtime.path() / "brindlemoss";

  // The cleaner deletes the moved-away copy on its own thread.
  bool wait_until_only(const std::vector<std::string>& names) {
    // Gives up after 1000 rounds of 10 ms, about 10 s. The names must be passed in sorted order,
    // since the listing is sorted before it is compared.
    for (int i = 0; i < 1000; ++i) {
      std::vector<std::string> left;
      for (auto& e : fs::directory_iterator(runtime.path())) left.push_back(e.path().filename());
      std::sort(left.begin(), left.end());
      if (left == names) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(PrivateTemp, TheFolderIsCreatedPrivate) {
  auto made = private_temp_folder();
  ASSERT_TRUE(made.ok()) << made.message();
  struct stat st {};
  // lstat does not follow a link, so a link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(PrivateTemp, StartUpRemovesTheFolderWithoutFollowingLinks) {
  test::TempDir outside;
  write_file(outside.path() / "keep.txt", "mine");
  fs::create_directories(folder / "sub");
  write_file(folder / "sub" / "a.txt", "a");
  // The link lies inside the tree to be deleted; a deletion that walked through it would take
  // keep.txt along.
  fs::create_directory_symlink(outside.path(), folder / "sub" / "link");
  clean_private_temp_dir();
  EXPECT_FALSE(fs::exists(folder));  // moved away at once
  EXPECT_TRUE(wait_until_only({}));
  EXPECT_EQ(read_file(outside.path() / "keep.txt"), "mine");
}

TEST_F(PrivateTemp, ALinkPlantedInTheFoldersPlaceIsRemovedNotFollowed) {
  test::TempDir target;
  write_file(target.path() / "keep.txt", "mine");
  fs::create_directory_symlink(target.path(), folder);
  clean_private_temp_dir();
  // symlink_status looks at the link itself, so a link left behind would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(read_file(target.path() / "keep.txt"), "mine");
  EXPECT_TRUE(wait_until_only({}));
}

TEST_F(PrivateTemp, CopiesLeftByAnEarlierRunAreDeletedToo) {
  // The name is that of a moved-away copy whose deletion never finished. The folder "unrelated"
  // beside it shows that the cleaner picks by name and does not empty the whole runtime folder.
  fs::create_directories(runtime.path() / "brindlemoss.old-1-2" / "sub");
  write_file(runtime.path() / "brindlemoss.old-1-2" / "sub" / "f", "x");
  fs::create_directories(runtime.path() / "unrelated");
  clean_private_temp_dir();
  EXPECT_TRUE(wait_until_only({"unrelated"}));
}

TEST_F(PrivateTemp, AMissingFolderIsNoError) {
  clean_private_temp_dir();
  EXPECT_TRUE(wait_until_only({}));
}

TEST(SetupStep, CreatesEveryStateAndLoadsTheRegistry) {
  // The file must be in place before setup_app, which reads it while creating the registry.
  write_file(plugins_json_path(), R"({"plugins":[)" + kEntry + "]}");
  test::FakeApp app;
  setup_app(app);
  auto& s = app.states();
  ASSERT_NE(s.get<PluginRegistry>(), nullptr);
  EXPECT_EQ(s.get<PluginRegistry>()->plugins.size(), 1u);
  EXPECT_NE(s.get<WatchRegistry>(), nullptr);
  EXPECT_NE(s.get<JobRegistry>(), nullptr);
  EXPECT_NE(s.get<SearchRegistry>(), nullptr);
  EXPECT_NE(s.get<TermState>(), nullptr);
  EXPECT_NE(s.get<PurState>(), nullptr);
  EXPECT_EQ(s.get<PurState>()->next_token, 0u);
  EXPECT_NE(s.get<ClipboardState>(), nullptr);
  EXPECT_FALSE(s.get<ClipboardState>()->stash.has_value());
  // This path is not in a TempDir, so a file left here would be read by the next setup_app.
  fs::remove(plugins_json_path());
}

}  // namespace
}  // namespace bm
