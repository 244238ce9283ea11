// WFX instances: set-up order and numbers, the wfx thread, and refusals.
#include "plugin_fixture.h"

namespace bm::test {
namespace {

bm::Json list_args(const std::string& plugin, const std::string& path = "\\") {
  return {{"pluginPath", plugin}, {"path", path}};
}

TEST(WfxInstances, SetUpInOrderOnTheWfxThreadOncePerPath) {
  PluginHost host;
  host.script({"rootname \\_Test_FS_\\"});
  // Libraries of their own (plug-ins stay loaded for the process, which
  // other tests may have started already), numbered from wherever the
  // process has got to.
  std::string wide = host.copy_plugin("testfs.wfx64", "wide.wfx64");
  std::string ansi = host.copy_plugin("ansifs.wfx64", "other.wfx64");
  ASSERT_EQ(host.text("wfx_list", list_args(wide)), "ok: []");
  ASSERT_EQ(host.text("wfx_list", list_args(wide)), "ok: []");
  ASSERT_EQ(host.text("wfx_list", list_args(ansi)), "ok: []");

  std::string ini = (host.dir() / "data" / "com.brindlemoss.app" / "wfx.ini").string();
  std::vector<std::string> setup;
  for (auto& line : host.recorded()) {
    if (line.rfind("FsStatusInfo", 0) != 0 && line.rfind("FsFind", 0) != 0) setup.push_back(line);
  }
  ASSERT_GE(setup.size(), 3u);
  ASSERT_EQ(setup[2].rfind("FsInit nr=", 0), 0u) << setup[2];
  const int first = std::stoi(setup[2].substr(10));
  const std::string nr1 = "nr=" + std::to_string(first), nr2 = "nr=" + std::to_string(first + 1);
  EXPECT_EQ(setup, (std::vector<std::string>{
                       "FsGetDefRootName thread=wfx",
                       "FsSetDefaultParams size=272 version=2.20 ini=" + ini + " thread=wfx",
                       "FsInit " + nr1 + " thread=wfx",
                       "FsInitW " + nr1 + " thread=wfx",
                       "FsSetCryptCallbackW " + nr1 + " flags=1 thread=wfx",
                       "FsSetCryptCallback " + nr1 + " flags=1 thread=wfx",
                       // The second library: ANSI exports only, the next number.
                       "FsGetDefRootName thread=wfx",
                       "FsSetDefaultParams size=272 version=2.20 ini=" + ini + " thread=wfx",
                       "FsInit " + nr2 + " thread=wfx",
                       "FsSetCryptCallback " + nr2 + " flags=1 thread=wfx",
                   }));
  // Every listing is bracketed by the status calls, on the same thread.
  EXPECT_EQ(host.recorded("FsStatusInfo \\ 0 1 thread=wfx").size(), 3u);
  EXPECT_EQ(host.recorded("FsStatusInfo \\ 1 1 thread=wfx").size(), 3u);
}

TEST(WfxInstances, RefusalsName) {
  PluginHost host;
  host.script({});
  EXPECT_EQ(host.text("wfx_list", list_args(test_plugin("halffs.wfx64"))),
            "WFX 필수 함수(FsFindFirst/FsFindNext)를 찾을 수 없습니다");
  EXPECT_EQ(host.text("wfx_list", list_args(test_plugin("noclose.wfx64"))),
            "WFX 플러그인이 아닙니다 (FsFindClose 없음)");
  std::string missing = host.text("wfx_list", list_args((host.dir() / "none.wfx64").string()));
  EXPECT_EQ(missing.rfind("플러그인 로드 실패 (64비트 플러그인인지 확인하세요): ", 0), 0u) << missing;
  // A library whose FsFindFirstW has no FsFindNextW is listed through the ANSI pair.
  EXPECT_EQ(host.text("wfx_list", list_args(test_plugin("mixedfs.wfx"))), "ok: []");
  EXPECT_EQ(host.recorded("FsFindFirst \\").size(), 1u);
}

TEST(WfxInstances, DisconnectAnswersWhetherThePluginDid) {
  PluginHost host;
  host.script({});
  EXPECT_EQ(host.text("wfx_disconnect", {{"pluginPath", test_plugin("testfs.wfx64")}, {"root", "\\srv"}}),
            "ok: true");
  EXPECT_EQ(host.recorded("FsDisconnectW \\srv thread=wfx").size(), 1u);
}

// While one plug-in waits, the listings of another queue behind it and are
// answered once it is released, in order.
TEST(WfxInstances, ABlockedPluginHoldsTheQueueAndLaterJobsAreAnsweredAfterwards) {
  PluginHost host;
  std::string blocked = host.copy_plugin("testfs.wfx64", "blocked.wfx64");
  std::string other = host.copy_plugin("testfs.wfx64", "other.wfx64");
  fs::path release = host.dir() / "release";
  host.script({"wait list " + release.string()}, blocked + ".script");
  host.script({});
  fs::create_directories(host.root() / "a");
  auto first = host.start("wfx_list", list_args(blocked));
  ASSERT_TRUE(host.wait_recorded("waiting list"));
  auto second = host.start("wfx_list", list_args(other));
  auto third = host.start("wfx_list", list_args(other, "\\a"));
  write_file(release, "");
  EXPECT_EQ(outcome(first.get()).substr(0, 14), "ok: [{\"name\":\"");
  EXPECT_EQ(outcome(second.get()).substr(0, 14), "ok: [{\"name\":\"");
  EXPECT_EQ(outcome(third.get()), "ok: []");
  auto finds = host.recorded("FsFindFirst");
  ASSERT_EQ(finds.size(), 3u);
  // The two later jobs start together, so either may reach the queue first.
  EXPECT_TRUE(finds[1] == "FsFindFirst \\a thread=wfx" || finds[2] == "FsFindFirst \\a thread=wfx");
}

}  // namespace
}  // namespace bm::test
