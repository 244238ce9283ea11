// The plug-in registry: its commands, its file and the library loader.
#include "plugin_fixture.h"
#include "plugins/plugin_loader.h"

namespace bm::test {
namespace {

// The first entry as plugins_get writes it: compact, keys in this order, with null and [] filled
// in for a detect and fields the file leaves out. It serves both as the expected text and, parsed,
// as the start of an update.
const char* kEntry = R"({"id":"wcx-1","name":"Zip","path":"/p/zip.wcx64","kind":"wcx","extensions":["zip"],"enabled":true,"detect":null,"fields":[]})";

fs::path registry_file(PluginHost& host) { return host.dir() / "data" / "com.brindlemoss.app" / "plugins.json"; }

// Removing an unknown id is a success and still saves, which is how the file comes to exist here.
TEST(PluginRegistry, EmptyAnswersAnEmptyArrayAndSavesThreeLines) {
  PluginHost host;
  EXPECT_EQ(host.text("plugins_get"), "ok: []");
  EXPECT_EQ(host.text("plugins_remove", {{"id", "none"}}), "ok: null");
  EXPECT_EQ(read_file(registry_file(host)), "{\n  \"plugins\": []\n}");
}

TEST(PluginRegistry, LoadsUpdatesAndRemoves) {
  TempDir dir;
  // The variable has to be set before plugins_json_path() is called, and the file written before
  // it is loaded, so this test builds its own dispatcher instead of using PluginHost, whose
  // constructor loads at once.
  ScopedEnv env("XDG_DATA_HOME", dir.path().string());
  fs::create_directories(dir.path() / "com.brindlemoss.app");
  // detect and fields may be missing; unknown keys are dropped at the next save.
  write_file(dir.path() / "com.brindlemoss.app" / "plugins.json",
             R"({"plugins":[{"id":"wcx-1","name":"Zip","path":"/p/zip.wcx64","kind":"wcx","extensions":["zip"],"enabled":true,"extra":1},
                            ["wfx-2","FTP","/p/ftp.wfx64","wfx",[],false]]})");
  auto registry = std::make_shared<PluginRegistry>();
  registry->plugins = load_plugin_registry(plugins_json_path());
  // Both entries count: the second is an array whose values go by position (id, name, path, kind,
  // extensions, enabled).
  ASSERT_EQ(registry->plugins.size(), 2u);
  FakeApp app;
  app.states().manage(registry);
  Dispatcher dispatcher;
  register_plugins(dispatcher);
  auto text = [&](const std::string& name, bm::Json args) { return outcome(call(dispatcher, app, name, std::move(args))); };

  // Cuts the reply after "ok: [" (4 + 1 characters) and the first entry, so the second entry is
  // not compared.
  EXPECT_EQ(text("plugins_get", bm::Json::object()).substr(0, 4 + std::string(kEntry).size() + 1),
            std::string("ok: [") + kEntry);
  bm::Json updated = bm::Json::parse(kEntry);
  // Six values become five: surrounding blanks go, then leading dots, then case, and an empty
  // value is dropped. The order shows in ". 7z", which keeps the blank behind its dot, and
  // duplicates stay: "jpg" is there twice.
  updated["extensions"] = {" .JPG", "jpeg", "", "JPG", ". 7z", "..tar.GZ"};
  updated["kind"] = "anything";
  EXPECT_EQ(text("plugins_update", {{"plugin", updated}}), "ok: null");
  EXPECT_EQ(registry->plugins[0].extensions, (std::vector<std::string>{"jpg", "jpeg", "jpg", " 7z", "tar.gz"}));
  EXPECT_EQ(registry->plugins[0].kind, "anything");
  // Unlike a removal, an update of an unknown id is an error.
  updated["id"] = "none";
  EXPECT_EQ(text("plugins_update", {{"plugin", updated}}), "플러그인을 찾을 수 없습니다");
  updated.erase("enabled");
  EXPECT_NE(text("plugins_update", {{"plugin", updated}}).find("missing field `enabled`"), std::string::npos);

  EXPECT_EQ(text("plugins_remove", {{"id", "wcx-1"}}), "ok: null");
  std::string saved = read_file(dir.path() / "com.brindlemoss.app" / "plugins.json");
  // The entry read from an array is saved as an object, with detect and fields written out.
  EXPECT_EQ(saved,
            "{\n  \"plugins\": [\n    {\n      \"id\": \"wfx-2\",\n      \"name\": \"FTP\",\n      \"path\": "
            "\"/p/ftp.wfx64\",\n      \"kind\": \"wfx\",\n      \"extensions\": [],\n      \"enabled\": false,\n"
            "      \"detect\": null,\n      \"fields\": []\n    }\n  ]\n}");
}

TEST(PluginRegistry, AFileThatDoesNotReadIsSetAside) {
  TempDir dir;
  // A missing enabled, a fields that is null rather than absent, and a repeated key each reject
  // the whole file.
  for (const char* text : {R"({"plugins":[{"id":"a","name":"n","path":"p","kind":"wcx","extensions":[]}]})",
                           R"({"plugins":[{"id":"a","name":"n","path":"p","kind":"wcx","extensions":[],"enabled":true,"fields":null}]})",
                           R"({"plugins":[],"plugins":[]})"}) {
    write_file(dir.path() / "plugins.json", text);
    EXPECT_TRUE(load_plugin_registry(dir.path() / "plugins.json").empty());
    EXPECT_FALSE(fs::exists(dir.path() / "plugins.json"));
    // From the second round on, a set-aside file is already there, so this also shows that the
    // newer one replaces it.
    EXPECT_EQ(read_file(dir.path() / "plugins.corrupt.json"), text);
  }
  // Not UTF-8: left alone.
  write_file(dir.path() / "plugins.json", "{\"plugins\":[\xff]}");
  EXPECT_TRUE(load_plugin_registry(dir.path() / "plugins.json").empty());
  EXPECT_TRUE(fs::exists(dir.path() / "plugins.json"));
}

TEST(PluginLoader, OnePathOneHandleAndClearFailures) {
  using plugins::load_plugin_library;
  std::string path = test_plugin("testfs.wfx64");
  auto first = load_plugin_library(path);
  ASSERT_TRUE(first.ok()) << first.message();
  // The same handle, not merely a second successful load.
  EXPECT_EQ(load_plugin_library(path).value(), first.value());

  const std::string prefix = "플러그인 로드 실패 (64비트 플러그인인지 확인하세요): ";
  TempDir dir;
  std::string later = (dir.path() / "later.wfx64").string();
  auto missing = load_plugin_library(later);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message().rfind(prefix, 0), 0u);
  fs::copy_file(path, later);
  EXPECT_TRUE(load_plugin_library(later).ok());  // a failure is not cached

  // The explicit length keeps the NUL in the string; built from the literal alone, it would end at
  // "/a". A NUL in the middle and one at the end give different messages.
  EXPECT_EQ(load_plugin_library(std::string("/a\0b", 4)).message(), prefix + "could not create a C string from bytes");
  EXPECT_EQ(load_plugin_library(std::string("/a\0b\0", 5)).message(),
            prefix + "could not create a C string from bytes with trailing null");
  // A bare name is not looked up on the system's library path.
  EXPECT_FALSE(load_plugin_library("libc.so.6").ok());
  write_file(dir.path() / "text.wfx64", "not a library");
  EXPECT_FALSE(load_plugin_library((dir.path() / "text.wfx64").string()).ok());
}

}  // namespace
}  // namespace bm::test
