// WFX single-item operations and the messages of the result codes.
#include "plugin_fixture.h"

namespace bm::test {
namespace {

const std::string kPlugin = test_plugin("testfs.wfx64");

TEST(WfxOperations, EveryResultCodeHasItsMessage) {
  // Codes 1 and 7 share one message, codes without a message of their own fall back to the general
  // one with the number and its sign, and 0 is success.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "대상 파일이 이미 있습니다"},
      {2, "파일을 찾을 수 없습니다"},
      {3, "원격 파일 읽기 오류"},
      {4, "쓰기 오류 (공간/권한을 확인하세요)"},
      {5, "취소되었습니다"},
      {6, "플러그인이 지원하지 않는 작업입니다"},
      {7, "대상 파일이 이미 있습니다"},
      {8, "작업 실패 (코드 8)"},
      {-1, "작업 실패 (코드 -1)"},
      {0, "ok: null"},
  };
  PluginHost host;
  for (const auto& [code, message] : cases) {
    host.script({"result renmov " + std::to_string(code)});
    EXPECT_EQ(host.text("wfx_renmov", {{"pluginPath", kPlugin}, {"oldPath", "\\a"}, {"newPath", "\\b"},
                                       {"mov", false}, {"overwrite", true}}),
              message)
        << code;
  }
  // The calls recorded under one host add up across its scripts, so each of the ten cases must
  // have reached the plug-in once, the failing ones included.
  EXPECT_EQ(host.recorded("FsRenMovFile \\a -> \\b move=0 overwrite=1").size(), cases.size());
  EXPECT_EQ(host.recorded("FsStatusInfo \\a 0 6").size(), cases.size());
}

TEST(WfxOperations, FetchWritesTheLastNameIntoTheFolder) {
  PluginHost host;
  host.script({});
  fs::create_directories(host.root() / "srv");
  write_file(host.root() / "srv" / "a.txt", "content");
  fs::path dest = host.dir() / "out" / "deeper";
  // A trailing slash must not change the path in the answer. The first pass has to create both
  // missing folders, and the second finds a.txt already in place and must still succeed.
  for (std::string dir : {dest.string(), dest.string() + "/"}) {
    EXPECT_EQ(host.text("wfx_fetch", {{"pluginPath", kPlugin}, {"remote", "\\srv\\a.txt"}, {"destDir", dir}}),
              "ok: \"" + (dest / "a.txt").string() + "\"");
  }
  EXPECT_EQ(read_file(dest / "a.txt"), "content");
  EXPECT_EQ(host.text("wfx_fetch", {{"pluginPath", kPlugin}, {"remote", "\\srv\\none"}, {"destDir", dest.string()}}),
            "파일을 찾을 수 없습니다");
  // A name that would address the folder itself or its parent is refused.
  EXPECT_EQ(host.text("wfx_fetch", {{"pluginPath", kPlugin}, {"remote", "\\srv\\.."}, {"destDir", dest.string()}}),
            "파일을 찾을 수 없습니다");
  // Both successful fetches of this file are counted, one for each spelling of the folder.
  EXPECT_EQ(host.recorded("FsStatusInfo \\srv\\a.txt 1 2").size(), 2u);
}

TEST(WfxOperations, ExecuteKinds) {
  PluginHost host;
  // Only the symlink answer carries a target. A code with no kind of its own keeps its number and
  // sign, so 7 gives "error7" and -5 gives "error-5". The replies are compared as text, so the
  // order of the keys counts too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"exec 0", R"({"kind":"ok","target":null})"},
      {"exec 1", R"({"kind":"error","target":null})"},
      {"exec -1", R"({"kind":"yourself","target":null})"},
      {"exec -2 \\srv\\real\\target.txt", R"({"kind":"symlink","target":"\\srv\\real\\target.txt"})"},
      {"exec 7", R"({"kind":"error7","target":null})"},
      {"exec -5", R"({"kind":"error-5","target":null})"},
  };
  for (const auto& [line, reply] : cases) {
    host.script({line});
    Reply r = host.call("wfx_execute", {{"pluginPath", kPlugin}, {"remote", "\\x"}, {"verb", "open"}});
    EXPECT_EQ(r.value.dump(), reply) << line;
  }
}

TEST(WfxOperations, MakeFolder) {
  PluginHost host;
  host.script({});
  EXPECT_EQ(host.text("wfx_mkdir", {{"pluginPath", kPlugin}, {"path", "\\new"}}), "ok: null");
  EXPECT_TRUE(fs::is_directory(host.root() / "new"));
  // The folder is there from the first call, so the plug-in refuses the second one, and the
  // refusal is passed on instead of being taken as success.
  EXPECT_EQ(host.text("wfx_mkdir", {{"pluginPath", kPlugin}, {"path", "\\new"}}),
            "폴더를 만들 수 없습니다 (플러그인이 거부)");
}

}  // namespace
}  // namespace bm::test
