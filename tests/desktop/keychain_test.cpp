// The keychain: its rules on the in-memory stand-in, and one run against a
// real Secret Service (gnome-keyring in a private session bus with a home of
// its own), plus the answers when no service is there.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/secret_service.h"
#include "support/child_process.h"

namespace bm {
namespace {

// The last case shows that a slash inside a part is kept as it is, so the parts "sftp" and "a/b"
// give the same name as "sftp", "a" and "b" would.
TEST(KeychainService, PartsJoinedBySlashesUnescaped) {
  EXPECT_EQ(keychain_service(kAiService, {"openrouter"}), "brindlemoss/ai/openrouter");
  EXPECT_EQ(keychain_service(kNetService, {"c-1"}), "brindlemoss/net/c-1");
  EXPECT_EQ(keychain_service(kWfxService, {"sftp", "a/b"}), "brindlemoss/wfx/sftp/a/b");
}

// What every keychain must do; run on the stand-in here and on the real
// service below.
void exercise(Keychain& keychain, const std::string& prefix) {
  std::string service = keychain_service(kNetService, {prefix + "conn"});
  std::string other = keychain_service(kWfxService, {prefix + "plug", "a/b"});
  EXPECT_FALSE(keychain.find(service).has_value());
  EXPECT_FALSE(keychain.remove(service));  // nothing there: a failure

  ASSERT_TRUE(keychain.store(service, "first"));
  ASSERT_TRUE(keychain.store(service, "second\n"));  // replaces, line feed kept
  EXPECT_EQ(keychain.find(service).value_or("<none>"), "second\n");

  ASSERT_TRUE(keychain.store(other, ""));  // empty, yet found
  EXPECT_EQ(keychain.find(other).value_or("<none>"), "");

  EXPECT_TRUE(keychain.remove(service));
  EXPECT_FALSE(keychain.find(service).has_value());
  EXPECT_EQ(keychain.find(other).value_or("<none>"), "");
  EXPECT_TRUE(keychain.remove(other));
}

TEST(Keychain, MemoryStandIn) {
  MemoryKeychain keychain;
  exercise(keychain, "");
}

TEST(Keychain, CommandsUseTheKeychainSet) {
  auto memory = std::make_shared<MemoryKeychain>();
  set_keychain(memory);
  std::string service = keychain_service(kAiService, {"openrouter"});
  EXPECT_TRUE(keychain_store_password(service, "k"));
  EXPECT_EQ(memory->find(service).value_or(""), "k");
  EXPECT_EQ(keychain_get_password(service).value_or(""), "k");
  EXPECT_TRUE(keychain_delete_password(service));
  // A failed EXPECT does not end the test, so this line is reached either way and the keychain set
  // above does not stay in place for the tests that follow.
  set_keychain(nullptr);
}

// ---- runs inside a private session bus ----

const char* live_mode() { return std::getenv("BM_KEYCHAIN_LIVE"); }

// Reads each command line in /proc as one run of bytes, its arguments parted by zero bytes. An
// entry whose cmdline cannot be opened gives an empty text and so cannot match.
bool secret_in_any_argument_vector(const std::string& secret) {
  DIR* proc = ::opendir("/proc");
  bool seen = false;
  while (dirent* e = ::readdir(proc)) {
    std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str().find(secret) != std::string::npos) seen = true;
  }
  ::closedir(proc);
  return seen;
}

TEST(KeychainLive, RealSecretService) {
  // Runs only when the variable says "service", as in the child that run_live starts; without the
  // variable the test is skipped.
  if (live_mode() == nullptr || std::string(live_mode()) != "service") GTEST_SKIP();
  auto keychain = secret_service_keychain(std::chrono::seconds(10));
  exercise(*keychain, "live-");
  std::string service = keychain_service(kAiService, {"openrouter"});
  // The secret is put together at run time, so it stands in no argument of this program, and a
  // match in the scan would mean that storing or finding had put it there.
  std::string secret = "s3cr3t-" + std::to_string(::getpid());
  ASSERT_TRUE(keychain->store(service, secret));
  EXPECT_EQ(keychain->find(service).value_or(""), secret);
  EXPECT_FALSE(secret_in_any_argument_vector(secret));
  EXPECT_TRUE(keychain->remove(service));
}

TEST(KeychainLive, NoServiceAnswersPromptly) {
  if (live_mode() == nullptr || std::string(live_mode()) != "none") GTEST_SKIP();
  auto keychain = secret_service_keychain();
  auto started = std::chrono::steady_clock::now();
  // Measures the time since the last call and starts the clock again, so each operation has 2
  // seconds of its own. Three operations of 1.5 seconds each would pass, though together they take
  // 4.5.
  auto within_bound = [&] {
    auto elapsed = std::chrono::steady_clock::now() - started;
    started = std::chrono::steady_clock::now();
    return elapsed < std::chrono::seconds(2);
  };
  EXPECT_FALSE(keychain->find("brindlemoss/net/x").has_value());
  EXPECT_TRUE(within_bound());
  EXPECT_FALSE(keychain->store("brindlemoss/net/x", "pw"));
  EXPECT_TRUE(within_bound());
  EXPECT_FALSE(keychain->remove("brindlemoss/net/x"));
  EXPECT_TRUE(within_bound());
}

// ---- the outer runs ----

std::string self_path() {
  char buffer[4096];
  // readlink writes no ending zero byte, so the count it returns sets the length; a failure
  // returns -1 and gives an empty path.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// This program again, running one live test in the given surroundings.
std::string run_live(const std::string& mode, const std::vector<std::string>& command,
                     const std::vector<std::string>& env = {}) {
  std::string home = bm::test::fresh_home(BM_TEST_HOME);
  std::vector<std::string> full_env = {"BM_KEYCHAIN_LIVE=" + mode};
  full_env.insert(full_env.end(), env.begin(), env.end());
  std::vector<std::string> args(command.begin() + 1, command.end());
  bm::test::Child child = bm::test::start_child(command[0], args, home, full_env);
  // The condition never holds, so no text ends the reading early. Reading comes before the wait
  // because a child that fills the pipe would block and never exit.
  std::string out = bm::test::read_until(child.out, [](const std::string&) { return false; });
  int status = bm::test::wait_exit(child.pid);
  ::close(child.out);
  ::close(child.err);
  std::filesystem::remove_all(home);
  return out + "\nexit " + std::to_string(status);
}

// The exit code alone is not enough: GoogleTest also exits with 0 when the test was skipped or the
// filter matched nothing. The text "exit 0" is what run_live adds at the end.
bool passed_one(const std::string& out) {
  return out.find("[  PASSED  ] 1 test") != std::string::npos &&
         out.find("[  SKIPPED ]") == std::string::npos && out.find("\nexit 0") != std::string::npos;
}

TEST(Keychain, StoreFindReplaceDeleteThroughGnomeKeyring) {
  // A live child has the variable set, so it cannot start children of its own from here.
  if (live_mode() != nullptr) GTEST_SKIP();
  // The login keyring is made and unlocked with a password on standard input.
  std::string script =
      "printf %s unlock-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
      "exec \"$0\" --gtest_filter=KeychainLive.RealSecretService";
  // sh takes the first argument after the script as $0, so the exec runs this program. As exec
  // replaces the shell, the exit code is the test program's own.
  std::string out = run_live("service", {"/usr/bin/dbus-run-session", "--", "/bin/sh", "-c", script,
                                         self_path()});
  EXPECT_TRUE(passed_one(out)) << out;
}

TEST(Keychain, NoSessionBusOrNoServiceAnswersWithoutHanging) {
  if (live_mode() != nullptr) GTEST_SKIP();
  std::string filter = "--gtest_filter=KeychainLive.NoServiceAnswersPromptly";
  std::string out = run_live("none", {self_path(), filter},
                             {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"});
  EXPECT_TRUE(passed_one(out)) << out;

  // A bus on which nothing provides or can start the service.
  std::string config = std::string(std::getenv("HOME")) + "/bare-session-bus.conf";
  // No service folder is named, so the daemon knows no program to start for a missing name. The
  // unnamed stream closes at the end of the statement, so the file is complete before the bus
  // reads it.
  std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)";
  out = run_live("none", {"/usr/bin/dbus-run-session", "--config-file=" + config, "--", self_path(), filter});
  EXPECT_TRUE(passed_one(out)) << out;
}

}  // namespace
}  // namespace bm
