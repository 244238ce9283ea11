/*
 * Runs desktop commands through a real dispatcher and a fake app, from argument check to reply,
 * and then looks at what they left behind: events, files, folder modes and a started program. The
 * fixture points XDG_RUNTIME_DIR at a temporary folder, so the list files and the drag icon land
 * in its "brindlemoss" subfolder. App setup supplies the states that commands such as cancel_job
 * look up. Replies are compared as text, a value with "ok: " in front and an error bare.
 */
#include "app/app.h"
#include "app/app_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/setup.h"
#include "app/protocol.h"
#include "base/jobs.h"
#include "dispatch_support.h"
#include "temp_env.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::outcome;

// Members are built in the order they are declared: the folder must exist before the variable that
// names it. Destruction runs the other way, so the variable is given up before the folder.
class AppCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_app(app);
    register_app(dispatcher);
  }
  // The arguments are JSON text, which lets a test show them as they would arrive; the default is
  // an object without keys.
  Reply run(const std::string& name, const char* args = "{}") {
    return call(dispatcher, app, name, bm::Json::parse(args));
  }
  test::TempDir runtime;
  test::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
  test::FakeApp app;
  Dispatcher dispatcher;
};

TEST_F(AppCommands, AJobReportsProgressAndStopsWhenCancelled) {
  // The registry cancel_job works on too, so the command reaches the worker through this shared
  // state.
  auto jobs = app.states().get<JobRegistry>();
  std::atomic<bool> started{false};
  std::thread worker([&] {
    JobGuard job(*jobs, "job-1");
    started = true;
    // The loop has no end of its own: cancelling job-1 is what lets the worker finish and join()
    // return.
    for (uint64_t done = 0; !job.cancelled(); ++done) {
      emit_progress(app, "job-1", "copy", "a \"quoted\" \\ name", done, 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The first event is sent after the guard has entered the job, so waiting for it makes sure the
  // cancel finds job-1. A cancel that came earlier would succeed without effect and the worker
  // would run on.
  ASSERT_TRUE(app.wait_events(1));
  EXPECT_EQ(outcome(run("cancel_job", R"({"jobId":"job-1"})")), "ok: null");
  worker.join();
  EXPECT_FALSE(jobs->contains("job-1"));  // the job removed its own entry when it ended
  // The first round reports done 0 of 1000. The quotes and the backslash in the name must come out
  // escaped, and the keys in this order.
  auto first = app.events_named("fileop-progress").at(0);
  EXPECT_EQ(first.dump(),
            R"({"jobId":"job-1","op":"copy","current":"a \"quoted\" \\ name","done":0,"total":1000})");
}

// Cancelling is no error when the id is unknown, which covers a job that ended just before the
// cancel arrived. The id itself is still required.
TEST_F(AppCommands, CancellingAnUnknownJobSucceeds) {
  EXPECT_EQ(outcome(run("cancel_job", R"({"jobId":"nobody"})")), "ok: null");
  EXPECT_EQ(outcome(run("cancel_job")),
            "invalid args `jobId` for command `cancel_job`: command cancel_job missing required key jobId");
}

TEST_F(AppCommands, MakeListFileWritesTheLinesIntoThePrivateFolder) {
  struct Case {
    const char* args;
    std::string content;
  };
  // With utf8 the file starts with the byte order mark EF BB BF, even for an empty list. Lines are
  // joined by CR LF with none after the last. The first literal is split after \xBF because a hex
  // escape would otherwise swallow the following "a" as another digit.
  const Case cases[] = {
      {R"({"lines":["a","한글"],"utf8":true})", "\xEF\xBB\xBF" "a\r\n한글"},
      {R"({"lines":["a","b"],"utf8":false})", "a\r\nb"},
      {R"({"lines":[],"utf8":true})", "\xEF\xBB\xBF"},
      {R"({"lines":[],"utf8":false})", ""},
  };
  for (const auto& c : cases) {
    Reply r = run("make_list_file", c.args);
    ASSERT_FALSE(r.is_error()) << r.error;
    fs::path file = r.value.get<std::string>();
    EXPECT_EQ(file.parent_path(), runtime.path() / "brindlemoss");
    // The rest of the name is left open by the test, so just the prefix is compared.
    EXPECT_EQ(file.filename().string().rfind("bmlist-", 0), 0u);
    EXPECT_EQ(test::read_file(file), c.content) << c.args;
  }
  // lstat looks at the entry itself and does not follow a link. The mask drops the file type bits
  // and leaves the permissions: the owner has full access, others none.
  struct stat st {};
  ASSERT_EQ(::lstat((runtime.path() / "brindlemoss").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AppCommands, MakeListFileRefusesAFolderThatIsALink) {
  test::TempDir elsewhere;
  // The link takes the folder's place before the first command runs, so the command meets it where
  // it would otherwise create its own folder. The empty target shows that nothing was written
  // through the link.
  fs::create_directory_symlink(elsewhere.path(), runtime.path() / "brindlemoss");
  EXPECT_TRUE(run("make_list_file", R"({"lines":["x"],"utf8":false})").is_error());
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST_F(AppCommands, DragIconIsWrittenOnceAndAnExistingFileIsKept) {
  Reply first = run("drag_icon");
  ASSERT_FALSE(first.is_error()) << first.error;
  fs::path icon = first.value.get<std::string>();
  EXPECT_EQ(icon, runtime.path() / "brindlemoss" / "drag-icon.png");
  // These eight bytes are the PNG signature.
  EXPECT_EQ(test::read_file(icon).substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The changed content makes a rewrite visible: the second call must answer the same path and
  // leave these bytes alone.
  test::write_file(icon, "someone else's");
  EXPECT_EQ(run("drag_icon").value, first.value);
  EXPECT_EQ(test::read_file(icon), "someone else's");
}

TEST_F(AppCommands, OpenTerminalStartsTheTerminalInTheFolder) {
  test::TempDir bin, folder;
  auto marker = folder.path() / "started-in";
  // The script writes under a temporary name and then renames, so the marker appears complete. It
  // calls mv by its full path because PATH holds nothing but the test folder, while pwd is built
  // into the shell.
  test::write_file(bin.path() / "x-terminal-emulator", "#!/bin/sh\npwd > started-in.tmp && /bin/mv started-in.tmp started-in\n");
  fs::permissions(bin.path() / "x-terminal-emulator", fs::perms::owner_all);
  test::ScopedEnv path("PATH", bin.path().string());
  bm::Json args = {{"dir", folder.path().string()}, {"shell", "cmd"}, {"profile", nullptr}};
  EXPECT_EQ(outcome(call(dispatcher, app, "open_terminal", args)), "ok: null");
  // The command answers without waiting for the terminal to finish, so the marker is polled for up
  // to 1000 times 10 ms, ten seconds.
  for (int i = 0; i < 1000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::read_file(marker), folder.path().string() + "\n");
}

TEST_F(AppCommands, OpenTerminalWithoutATerminalProgramAnswersTheSystemError) {
  test::TempDir empty;
  // PATH leads to an empty folder, so no terminal program can be found and the system's error 2 is
  // passed on. Shell and profile are left out here and are not missed.
  test::ScopedEnv path("PATH", empty.path().string());
  bm::Json args = {{"dir", empty.path().string()}};
  EXPECT_EQ(outcome(call(dispatcher, app, "open_terminal", args)),
            "터미널 실행 실패: No such file or directory (os error 2)");
}

// The clipboard commands refuse on this platform, but arguments are checked first: without a path
// the answer is the argument error and not the platform text.
TEST_F(AppCommands, PlatformAnswers) {
  EXPECT_EQ(outcome(run("copy_png_to_clipboard", R"({"b64":"AAAA"})")), "이 플랫폼에서는 지원하지 않습니다");
  EXPECT_EQ(outcome(run("copy_image_to_clipboard", R"({"path":"/a.png"})")), "이 플랫폼에서는 지원하지 않습니다");
  EXPECT_EQ(outcome(run("copy_image_to_clipboard")),
            "invalid args `path` for command `copy_image_to_clipboard`: command copy_image_to_clipboard "
            "missing required key path");
  EXPECT_EQ(outcome(run("win_transparency_enabled")), "ok: true");
}

TEST_F(AppCommands, CliArgsAnswersTheFirstLaunchsRequest) {
  // The strings own the characters, since argv needs writable char pointers and literals are
  // constant.
  std::string prog = "brindlemoss", left = "/l=/srv", tab = "/t";
  char* argv[] = {prog.data(), left.data(), tab.data()};
  set_launch_args(3, argv);
  // "/l=/srv" fills left and "/t" sets asTab; what was not given stays null or false, and "any"
  // tells that there was a request.
  EXPECT_EQ(outcome(run("cli_args")),
            R"(ok: {"left":"/srv","leftCursor":null,"right":null,"rightCursor":null,"active":null,"byActive":false,"asTab":true,"view":null,"theme":null,"project":null,"any":true})");
}

}  // namespace
}  // namespace bm
