// Terminals running the real shell on a pseudo-terminal.
#include "term/term.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "app/dispatch_support.h"
#include "app/temp_env.h"
#include "term/term_state.h"

namespace bm {
namespace {

using test::outcome;
using Clock = std::chrono::steady_clock;

class Terminal : public ::testing::Test {
 protected:
  Terminal() {
    app.states().manage(state);
    register_term(dispatcher);
  }
  ~Terminal() override {
    // Reader and exit threads are detached and may outlive the test: the
    // application handle they report to stays (see `app`).
    for (uint32_t id : {1u, 2u, 3u, 4u}) kill(id);
  }

  Reply open(uint32_t id, const std::string& dir = "/", uint16_t cols = 80, uint16_t rows = 24) {
    return test::call(dispatcher, app,
                      "term_open", {{"id", id}, {"dir", dir}, {"shell", "powershell"}, {"cols", cols}, {"rows", rows}});
  }
  Reply write(uint32_t id, const std::string& data) {
    return test::call(dispatcher, app, "term_write", {{"id", id}, {"data", data}});
  }
  Reply resize(uint32_t id, uint16_t cols, uint16_t rows) {
    return test::call(dispatcher, app, "term_resize", {{"id", id}, {"cols", cols}, {"rows", rows}});
  }
  Reply kill(uint32_t id) { return test::call(dispatcher, app, "term_kill", {{"id", id}}); }

  std::string output(uint32_t id) const {
    std::string all;
    for (auto& e : app.events_named("term-data")) {
      if (e["id"] == id) all += e["data"].get<std::string>();
    }
    return all;
  }
  size_t exits(uint32_t id) const {
    size_t n = 0;
    for (auto& e : app.events_named("term-exit")) n += e["id"] == id;
    return n;
  }
  template <class Ready>
  bool wait_for(Ready ready) const {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool shows(uint32_t id, const std::string& text) const {
    return wait_for([&] { return output(id).find(text) != std::string::npos; });
  }
  bool stored(uint32_t id) {
    std::lock_guard lock(state->mutex);
    return state->sessions.count(id) != 0;
  }

  test::ScopedEnv shell{"SHELL", "/bin/sh"};
  test::FakeApp& app = *new test::FakeApp;  // outlives the detached threads
  std::shared_ptr<TermState> state = std::make_shared<TermState>();
  Dispatcher dispatcher;
};

// The answer names the shell program, whose quoting the page types in.
constexpr const char* kOpened = R"(ok: {"shell":"sh"})";

TEST_F(Terminal, EchoThroughTheShellComesBack) {
  ASSERT_EQ(outcome(open(1)), kOpened);
  EXPECT_EQ(outcome(write(1, "echo hello-$((6*7))\n")), "ok: null");
  EXPECT_TRUE(shows(1, "hello-42")) << output(1);
  auto first = app.events_named("term-data").at(0);
  EXPECT_EQ(first.begin().key(), "id");
}

TEST_F(Terminal, SttySizeFollowsResize) {
  ASSERT_EQ(outcome(open(1, "/", 80, 24)), kOpened);
  write(1, "stty size\n");
  EXPECT_TRUE(shows(1, "24 80")) << output(1);
  EXPECT_EQ(outcome(resize(1, 101, 33)), "ok: null");
  write(1, "stty size\n");
  EXPECT_TRUE(shows(1, "33 101")) << output(1);
}

TEST_F(Terminal, KillLeadsToExitAndTheIdCanBeUsedAgain) {
  ASSERT_EQ(outcome(open(2)), kOpened);
  write(2, "echo up\n");
  ASSERT_TRUE(shows(2, "up"));
  EXPECT_EQ(outcome(kill(2)), "ok: null");
  ASSERT_TRUE(wait_for([&] { return exits(2) == 1; }));
  EXPECT_FALSE(stored(2));
  EXPECT_EQ(app.events_named("term-exit").back().dump(), R"({"id":2})");
  EXPECT_EQ(outcome(write(2, "ignored\n")), "ok: null");  // no terminal: nothing happens

  ASSERT_EQ(outcome(open(2)), kOpened);
  write(2, "echo again-$((1+1))\n");
  EXPECT_TRUE(shows(2, "again-2"));
  write(2, "exit\n");
  EXPECT_TRUE(wait_for([&] { return exits(2) == 2; }));
}

TEST_F(Terminal, AReplacedTerminalNeitherRemovesNorAnnouncesItsSuccessor) {
  ASSERT_EQ(outcome(open(3)), kOpened);
  write(3, "echo pid=$$; sleep 1; exit\n");
  // The shell's answer, not the echo of the typed line: "pid=", digits and
  // the end of the line.
  size_t at = std::string::npos;
  ASSERT_TRUE(wait_for([&] {
    std::string out = output(3);
    for (at = out.find("pid="); at != std::string::npos; at = out.find("pid=", at + 1)) {
      size_t end = at + 4;
      while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
      if (end > at + 4 && end < out.size() && out[end] == '\r') return true;
    }
    return false;
  }));
  pid_t first = std::stoi(output(3).substr(at + 4));
  ASSERT_EQ(outcome(open(3)), kOpened);
  // The first shell ends on its own and its exit watcher reaps it.
  ASSERT_TRUE(wait_for([&] { return ::kill(first, 0) != 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(exits(3), 0u);
  EXPECT_TRUE(stored(3));
  write(3, "echo second-$((2+3))\n");
  EXPECT_TRUE(shows(3, "second-5"));
  kill(3);
  EXPECT_TRUE(wait_for([&] { return exits(3) == 1; }));
}

TEST_F(Terminal, ACharacterSplitAcrossReadsArrivesWhole) {
  ASSERT_EQ(outcome(open(4)), kOpened);
  // 한 is ED 95 9C; the shell writes it in two pieces with a pause between.
  write(4, "printf '<\\355\\225'; sleep 0.3; printf '\\234>\\n'\n");
  ASSERT_TRUE(shows(4, "<한>")) << output(4);
  EXPECT_EQ(output(4).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(Terminal, AMissingFolderStartsInTheHomeFolder) {
  test::TempDir home;
  test::ScopedEnv env("HOME", home.path().string());
  ASSERT_EQ(outcome(open(1, home.path().string() + "/missing")), kOpened);
  write(1, "pwd\n");
  EXPECT_TRUE(shows(1, home.path().string() + "\r\n")) << output(1);
}

TEST_F(Terminal, AShellThatCannotStartIsTheAnswerAndNothingIsStored) {
  test::ScopedEnv env("SHELL", "/nonexistent/shell");
  EXPECT_EQ(outcome(open(1)), "셸 실행 실패: No such file or directory (os error 2)");
  EXPECT_FALSE(stored(1));
}

TEST_F(Terminal, UnknownIdsAnswerNull) {
  EXPECT_EQ(outcome(write(9, "x")), "ok: null");
  EXPECT_EQ(outcome(resize(9, 10, 10)), "ok: null");
  EXPECT_EQ(outcome(kill(9)), "ok: null");
  EXPECT_EQ(outcome(test::call(dispatcher, app, "term_resize", {{"id", 9}, {"cols", 70000}, {"rows", 1}})),
            "invalid args `cols` for command `term_resize`: invalid value: integer `70000`, expected u16");
}

TEST(TermOutput, OnlyASequenceCutAtTheEndWaits) {
  struct Case {
    std::string pending;
    size_t sendable;
  };
  const Case cases[] = {
      {"abc", 3},
      {"a\xE2\x82", 1},           // € cut after two bytes
      {"\xE2\x82", 0},
      {"\xF0\x9F\x98", 0},        // an emoji cut after three bytes
      {"\xF0\x9F\x98\x80", 4},
      {"a\xFF", 2},               // can never be UTF-8: sent at once
      {"\xFF" "a\xE2\x82", 4},    // with the cut tail as well
      {"\xE0\x80", 2},            // an overlong start is no cut sequence
      {"\xED\xA0", 2},            // nor a surrogate's
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sendable_output(c.pending), c.sendable) << testing::PrintToString(c.pending);
}

TEST(UserShell, ComesFromShellThenThePasswordEntry) {
  {
    test::ScopedEnv env("SHELL", "/bin/zsh-ish");
    EXPECT_EQ(user_shell(), "/bin/zsh-ish");
  }
  test::ScopedEnv env("SHELL", "");
  EXPECT_FALSE(user_shell().empty());
}

}  // namespace
}  // namespace bm
