// WFX plug-in passwords through the password callback: the rules on the
// in-memory keychain, and saving, loading and deleting in a real keyring.
#include <unistd.h>

#include "base/keychain.h"
#include "desktop/secret_service.h"
#include "plugin_fixture.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

const std::string kPlugin = test_plugin("testfs.wfx64");

// The plug-in, named Remote, saves, loads, moves and deletes passwords.
std::vector<std::string> password_script() {
  // After "list" come the mode, the connection, a value or "-" for none, and the buffer size. For
  // mode 5 the value is the new connection name. The order matters: the loads after the move show
  // that conn1 is gone and conn2 holds its password, and the load after the delete shows that
  // nothing is left.
  return {"rootname Remote",
          "crypt list 1 conn1 pw123 0",
          "crypt list 2 conn1 - 64",
          "crypt list 3 conn1 - 3",
          "crypt list 2 nothere - 64",
          "crypt list 5 conn1 conn2 0",
          "crypt list 2 conn1 - 64",
          "crypt list 2 conn2 - 64",
          "crypt list 2 conn2 - 0",
          "crypt list 6 conn2 - 0",
          "crypt list 2 conn2 - 64",
          "crypt list 9 conn2 - 64"};
}

// One line for each crypt line of the script, in the same order. A buffer of 3 returns "pw"
// because one place goes to the terminator. A size of 0 gives result 4 and leaves the entry alone,
// so the delete after it still succeeds. The unknown mode 9 gives result 6.
const std::vector<std::string> kExpected = {
    "crypt mode=1 result=0 value=pw123 thread=wfx",
    "crypt mode=2 result=0 value=pw123 thread=wfx",
    "crypt mode=3 result=0 value=pw thread=wfx",  // cut to the buffer
    "crypt mode=2 result=2 value= thread=wfx",
    "crypt mode=5 result=0 value=conn2 thread=wfx",
    "crypt mode=2 result=2 value= thread=wfx",     // moved away
    "crypt mode=2 result=0 value=pw123 thread=wfx",
    "crypt mode=2 result=4 value= thread=wfx",     // no room
    "crypt mode=6 result=0 value= thread=wfx",
    "crypt mode=2 result=2 value= thread=wfx",
    "crypt mode=9 result=6 value= thread=wfx",
};

TEST(WfxPasswords, SavedLoadedMovedAndDeleted) {
  // The test keeps its own pointer so that it can look into the keychain directly. The keychain is
  // set for the whole process, so it is taken out again at the end.
  auto memory = std::make_shared<MemoryKeychain>();
  set_keychain(memory);
  PluginHost host;
  host.script(password_script());
  EXPECT_EQ(host.text("wfx_list", {{"pluginPath", kPlugin}, {"path", "\\"}}), "ok: []");
  EXPECT_EQ(host.recorded("crypt"), kExpected);
  EXPECT_FALSE(memory->find("brindlemoss/wfx/Remote/conn2").has_value());

  memory->store("brindlemoss/wfx/Remote/kept", "x");
  // A target outside the plug-in password prefix is refused with a message of its own, different
  // from the one for a missing entry.
  EXPECT_EQ(host.text("wfx_creds_delete", {{"target", "brindlemoss/net/x"}}), "잘못된 자격 증명 대상입니다");
  EXPECT_EQ(host.text("wfx_creds_delete", {{"target", "brindlemoss/wfx/Remote/none"}}),
            "자격 증명을 삭제할 수 없습니다");
  EXPECT_EQ(host.text("wfx_creds_delete", {{"target", "brindlemoss/wfx/Remote/kept"}}), "ok: null");
  EXPECT_FALSE(memory->find("brindlemoss/wfx/Remote/kept").has_value());
  EXPECT_EQ(host.text("wfx_creds_list"), "ok: []");
  set_keychain(nullptr);
}

// ---- against gnome-keyring in a private session bus ----

TEST(WfxPasswordsLive, ThroughTheSecretService) {
  // Runs only in the child process that ThroughARealKeyring starts, which sets this variable and
  // provides the session bus and an unlocked keyring.
  if (std::getenv("BM_WFX_KEYRING_LIVE") == nullptr) GTEST_SKIP();
  set_keychain(secret_service_keychain());  // what the desktop module enters in the application
  PluginHost host;
  host.script(password_script());
  EXPECT_EQ(host.text("wfx_list", {{"pluginPath", kPlugin}, {"path", "\\"}}), "ok: []");
  EXPECT_EQ(host.recorded("crypt"), kExpected);
  set_keychain(nullptr);
}

std::string self_path() {
  char buffer[4096];
  // readlink writes no terminator, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

TEST(WfxPasswords, ThroughARealKeyring) {
  // Keeps the child run from starting another child when the variable is set.
  if (std::getenv("BM_WFX_KEYRING_LIVE") != nullptr) GTEST_SKIP();
  std::string home = fresh_home(BM_TEST_HOME);
  // The shell receives the path of this test program as $0. exec replaces the shell with it, so
  // the exit status waited for below comes from the test run.
  std::string script =
      "printf %s unlock-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
      "exec \"$0\" --gtest_filter=WfxPasswordsLive.ThroughTheSecretService";
  Child child = start_child("/usr/bin/dbus-run-session", {"--", "/bin/sh", "-c", script, self_path()}, home,
                            {"BM_WFX_KEYRING_LIVE=1"});
  // The predicate is never true, so no text ends the reading early. The output is read before
  // waiting, since a child blocked on a full pipe would not exit.
  std::string out = read_until(child.out, [](const std::string&) { return false; });
  int status = wait_exit(child.pid);
  ::close(child.out);
  ::close(child.err);
  fs::remove_all(home);
  // A skipped test also exits with 0, so the status alone proves nothing; the output must show one
  // passed test and no skipped one.
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  EXPECT_EQ(out.find("[  SKIPPED ]"), std::string::npos) << out;
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
}  // namespace bm::test
