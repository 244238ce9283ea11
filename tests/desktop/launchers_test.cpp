// Launchers and folders, with stand-in programs on PATH that record how
// they were started, and this platform's icon, menu and index answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/dispatch_support.h"
#include "app/temp_env.h"
#include "desktop/desktop.h"
#include "desktop/launch.h"
#include "everything/everything.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::outcome;

class Launchers : public ::testing::Test {
 protected:
  Launchers() {
    register_desktop(dispatcher);
    register_everything(dispatcher);
    fs::create_directories(bin);
  }
  Reply run(const std::string& name, bm::Json args = bm::Json::object()) {
    return test::call(dispatcher, app, name, std::move(args));
  }
  // A program on PATH that writes its folder and arguments, one a line.
  void recorder(const std::string& name) {
    fs::path script = bin / name;
    // The text goes to a side file that is renamed when complete, so recorded() cannot see the
    // marker before all lines are in it. pwd -P gives the folder with symbolic links resolved.
    test::write_file(script, "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                                 marker.string() + ".tmp\"; mv \"" + marker.string() + ".tmp\" \"" +
                                 marker.string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string recorded() {
    // A command can answer before the program it started has run, so this waits for the marker,
    // 2000 times 5 ms or about 10 seconds, before giving up.
    for (int i = 0; i < 2000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test::read_file(marker);
  }

  // Members are built in this order: bin, marker and path are all made from dir, so dir has to
  // stay first.
  test::TempDir dir;
  fs::path bin = dir.path() / "bin";
  fs::path marker = dir.path() / "marker";
  test::ScopedEnv path{"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"};
  test::FakeApp app;
  Dispatcher dispatcher;
};

TEST_F(Launchers, TempDirIsThePrivateFolder) {
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
  const std::string expected = "ok: \"" + (dir.path() / "brindlemoss").string() + "\"";
  EXPECT_EQ(outcome(run("temp_dir")), expected);
  EXPECT_EQ(outcome(run("temp_dir")), expected);
  struct stat st {};
  // lstat does not follow a symbolic link, so the mode is that of the entry itself: 0700, the
  // owner alone.
  ASSERT_EQ(::lstat((dir.path() / "brindlemoss").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Launchers, NotesDirIsTrimmedCustomOrTheDefault) {
  test::ScopedEnv data("XDG_DATA_HOME", dir.path().string());
  fs::path custom = dir.path() / "my notes";
  // Only the outer spaces go; the one inside "my notes" stays.
  EXPECT_EQ(outcome(run("notes_dir", {{"custom", "  " + custom.string() + "  "}})), "ok: \"" + custom.string() + "\"");
  EXPECT_TRUE(fs::is_directory(custom));
  fs::path fallback = dir.path() / "com.brindlemoss.app" / "notes";
  EXPECT_EQ(outcome(run("notes_dir", {{"custom", "   "}})), "ok: \"" + fallback.string() + "\"");
  EXPECT_EQ(outcome(run("notes_dir", {{"custom", nullptr}})), "ok: \"" + fallback.string() + "\"");
  EXPECT_TRUE(fs::is_directory(fallback));
}

TEST_F(Launchers, OpenPathOfAMissingFileCannotOpen) {
  EXPECT_EQ(outcome(run("open_path", {{"path", (dir.path() / "missing").string()}})), "파일을 열 수 없습니다");
}

TEST_F(Launchers, EditFileStartsTheEditorOrFallsBack) {
  recorder("my-editor");
  fs::path file = dir.path() / "-dash.txt";
  EXPECT_EQ(outcome(run("edit_file", {{"path", file.string()}, {"editor", "  my-editor "}})), "ok: null");
  // The file arrives as a full path, so the dash at the start of its name cannot be read as an
  // option.
  EXPECT_EQ(recorded(), fs::current_path().string() + "\n" + file.string() + "\n");
  EXPECT_EQ(outcome(run("edit_file", {{"path", file.string()}, {"editor", "no-such-editor"}})),
            "편집기 실행 실패 (no-such-editor): No such file or directory (os error 2)");
  // No editor, no default application for a missing file, no notepad here.
  EXPECT_EQ(outcome(run("edit_file", {{"path", (dir.path() / "missing").string()}, {"editor", "   "}})),
            "편집기 실행 실패: No such file or directory (os error 2)");
}

TEST_F(Launchers, RunCommandHandsTheLineToShInTheTerminal) {
  EXPECT_EQ(outcome(run("run_command", {{"dir", "/"}, {"command", " \t "}})), "빈 명령입니다");
  // What is not found is the terminal, not ls, so this case needs a PATH without
  // x-terminal-emulator; the recorder below supplies one.
  EXPECT_EQ(outcome(run("run_command", {{"dir", "/"}, {"command", "ls"}})),
            "명령 실행 실패: No such file or directory (os error 2)");
  recorder("x-terminal-emulator");
  const std::string line = "echo 'it''s' \"$HOME\"; rm -rf nothing";
  EXPECT_EQ(outcome(run("run_command", {{"dir", dir.path().string()}, {"command", "  " + line + " "}})), "ok: null");
  // The line travels as $1 of a fixed script, after the word sh that becomes $0, so its quotes and
  // semicolon would reach eval unchanged. The recorder only writes its arguments down and runs
  // none of them.
  EXPECT_EQ(recorded(), dir.path().string() + "\n-e\nsh\n-c\neval \"$1\"; exec \"${SHELL:-/bin/sh}\"\nsh\n" + line + "\n");
}

TEST_F(Launchers, RunExecSplitsParamsAtWhiteSpaceOutsideQuotes) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(split_params("a  b\tc"), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(split_params("\"x y\""), (Pieces{"x y"}));
  // Single quotes keep the double quote, a backslash keeps the space, the dollar sign stays as
  // text, and '' gives an empty piece.
  EXPECT_EQ(split_params("'a \"b' c\\ d \"e\\\"f$g\" ''"), (Pieces{"a \"b", "c d", "e\"f$g", ""}));
  // Quoted and escaped text that touch join into one piece, it's. The $( ) is not taken as a unit,
  // so the space inside it splits.
  EXPECT_EQ(split_params("'it'\\''s' $(touch x)"), (Pieces{"it's", "$(touch", "x)"}));
  // The ideographic space and the no-break space split too, and a space at the end adds no empty
  // piece.
  EXPECT_EQ(split_params("\u3000a\u00A0b "), (Pieces{"a", "b"}));
  EXPECT_EQ(split_params(""), Pieces{});

  recorder("tool");
  EXPECT_EQ(outcome(run("run_exec", {{"path", "tool"}, {"params", "a  b\tc"}, {"dir", nullptr}})), "ok: null");
  EXPECT_EQ(recorded(), fs::current_path().string() + "\na\nb\nc\n");
  // An old marker would make recorded() return at once with the last program's lines.
  fs::remove(marker);
  // Without a folder, a program given by full path starts in its own folder, here bin, while the
  // bare name above started in the current one.
  EXPECT_EQ(outcome(run("run_exec", {{"path", (bin / "tool").string()}, {"params", "\"x y\""}})), "ok: null");
  EXPECT_EQ(recorded(), bin.string() + "\nx y\n");
  fs::remove(marker);
  EXPECT_EQ(outcome(run("run_exec", {{"path", "tool"}, {"dir", dir.path().string()}})), "ok: null");
  EXPECT_EQ(recorded(), dir.path().string() + "\n");
  EXPECT_EQ(outcome(run("run_exec", {{"path", "no-such-tool"}})), "실행할 수 없습니다");
}

TEST_F(Launchers, RevealOfAMissingPathAnswersTheSystemError) {
  EXPECT_EQ(outcome(run("reveal_in_explorer", {{"path", (dir.path() / "missing").string()}})),
            "No such file or directory (os error 2)");
}

TEST_F(Launchers, IconsMenuAndIndexAnswerForThisPlatform) {
  EXPECT_EQ(outcome(run("shell_icon", {{"path", "/nope.txt"}, {"large", true}, {"useAttrs", true}, {"overlays", false}})),
            "ok: null");
  EXPECT_EQ(outcome(run("folder_icon", {{"path", "/nope"}, {"large", false}})), "ok: null");
  EXPECT_EQ(outcome(run("shell_context_menu", {{"paths", bm::Json::array()}, {"extended", false}})), "ok: null");
  for (const char* name : {"everything_search", "everything_list"}) {
    EXPECT_EQ(outcome(run(name, {{"query", ""}, {"max", 30}})), "Everything은 Windows에서만 지원됩니다");
    // A negative max fails while the arguments are read, before the answer about the platform.
    EXPECT_EQ(outcome(run(name, {{"query", "x"}, {"max", -1}})),
              std::string("invalid args `max` for command `") + name + "`: invalid value: integer `-1`, expected u32");
  }
}

}  // namespace
}  // namespace bm
