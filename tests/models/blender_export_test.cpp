// The Blender export with a stand-in program: its command line, every
// failure message, the time-out, one export for two requests at once, the
// cache of finished exports and the commands as the page calls them.
#include "models/models_blender.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <future>
#include <thread>

#include "app/temp_env.h"
#include "base/path_codec.h"
#include "base/paths.h"
#include "base/text_case.h"
#include "models/models_blender_locate.h"
#include "support/body_caller.h"
#include "thumbs/thumbs_cache.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDir;

// Runs the Blender export against a shell script that takes Blender's place and records how it was
// called. The fixture writes the script, a source file and an empty cache folder into one
// temporary folder, and request ties them together for export_blend_glb. The script replaces
// "args" and adds a line to "runs" on each start, so tests can check the command line and how
// often Blender really ran, besides the answer. Counting the files in the cache shows whether a
// work file was left behind.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each part must end with a zero byte, as the script's printf writes it; text after the last one
// is dropped. Arguments with spaces or line breaks thus stay whole.
std::vector<std::string> split_at_nul(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

// Each test gets its own folder, so the run log and the cache start empty.
class BlenderExport : public ::testing::Test {
 protected:
  BlenderExport() {
    fs::create_directories(cache);
    test::write_file(source, "BLENDER-v300 not really");
  }

  // A stand-in for Blender: `body` runs with $work the path after "--".
  std::string stand_in(const std::string& body, const std::string& interpreter = "/bin/sh") {
    fs::path p = dir.path() / "bin" / "blender";
    fs::create_directories(p.parent_path());
    // The loop leaves the last argument in $work. Both logs are written before the body, so a run
    // counts even when the body fails or is killed.
    test::write_file(p, "#!" + interpreter + "\nfor a; do work=$a; done\nprintf '%s\\0' \"$@\" > '" +
                            (dir.path() / "args").string() + "'\necho run >> '" + (dir.path() / "runs").string() +
                            "'\n" + body + "\n");
    ::chmod(p.c_str(), 0755);
    return p.string();
  }

  // path_text and source name the same file here, but tests change them apart: the text goes into
  // the cache key, and source is the file that is read.
  BlendExport request(const std::string& blender) {
    BlendExport r;
    r.cache_dir = cache;
    r.path_text = source.string();
    r.source = source;
    r.blender = blender;
    r.timeout = 10s;
    return r;
  }

  // Gives 0 when the script never ran, because read_all returns an empty string for a missing log.
  size_t runs() const {
    std::string text = read_all(dir.path() / "runs");
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  // Counts every entry, unfinished work files and folders included.
  size_t files_in_cache() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(cache), fs::directory_iterator()));
  }

  // Must stay the first member, because cache and source are initialized from it in order of
  // declaration.
  TempDir dir;
  fs::path cache = dir.path() / "cache";
  // Letters beyond ASCII, a space and "-P" in one name check that the path reaches Blender as a
  // single argument.
  fs::path source = dir.path() / "모델 -P.blend";
};

TEST_F(BlenderExport, BlenderGetsItsFixedCommandLineAndTheWholeExportTakesTheFinishedName) {
  auto exported = export_blend_glb(request(stand_in("printf glTF > \"$work\"")));
  ASSERT_TRUE(exported.ok()) << exported.message();
  fs::path finished = decode_path(exported.value());
  EXPECT_EQ(finished.parent_path(), cache);
  // "b", a 32-character key and ".glb", 37 in all.
  EXPECT_EQ(finished.filename().string().size(), 1 + 32 + 4);
  EXPECT_EQ(read_all(finished), "glTF");
  EXPECT_EQ(files_in_cache(), 1u) << "the work file is renamed, not copied";
  auto args = split_at_nul(read_all(dir.path() / "args"));
  // Blender writes to a ".part.glb" name next to the final one; the finished name appears only
  // through the rename.
  fs::path work = cache / (finished.stem().string() + ".part.glb");
  EXPECT_EQ(args, (std::vector<std::string>{"-b", "--factory-startup", "--disable-autoexec", source.string(),
                                            "--python-expr", kBlendExportScript, "--", work.string()}));
  EXPECT_EQ(std::string(kBlendExportScript).size(), 155u);
  // A relative name that starts with a dash gets "./" in front, so Blender reads it as a file and
  // not as an option.
  EXPECT_EQ(blender_source_argument("-P x.blend"), fs::path("./-P x.blend"));
}

TEST_F(BlenderExport, EveryFailureIsAnsweredAndLeavesNoWorkFile) {
  struct Case { std::string body; std::string message; };
  const Case cases[] = {
      {"exit 3", "Blender 변환 실패 (종료 코드 3)"},
      {"echo noise >&2; printf 'Error: x\\r\\n\\n  \\n' >&2; exit 1", "Blender 변환 실패: Error: x"},
      {"echo '  the last  ' >&2; exit 0", "Blender 변환 실패: the last"},  // no file written
      // A line past the short-string size: the message owns its text.
      {"echo \"Error: No module named 'numpy'\" >&2; exit 1", "Blender 변환 실패: Error: No module named 'numpy'"},
      {"printf '  Error: \\377 not text, and long enough to be stored apart  \\n' >&2; exit 1",
       "Blender 변환 실패: Error: \uFFFD not text, and long enough to be stored apart"},
      {"printf glTF > \"$work\"; exit 2", "Blender 변환 실패 (종료 코드 2)"},
      {"mkdir \"$work\"; exit 0", "Blender 변환 실패 (종료 코드 0)"},  // not a regular file
      {"kill -9 $$", "Blender 변환 실패 (신호 9)"},
  };
  // The message takes the last line of error output that is not blank, trimmed: "noise" is passed
  // over and "Error: x" remains. With no such line it gives the exit code or signal. Exit code 0
  // is still a failure unless a regular file was written, and the byte \377, which is not UTF-8,
  // becomes U+FFFD.
  for (const auto& c : cases) {
    auto exported = export_blend_glb(request(stand_in(c.body)));
    ASSERT_FALSE(exported.ok()) << c.body;
    EXPECT_EQ(exported.message(), c.message) << c.body;
    EXPECT_EQ(files_in_cache(), 0u) << c.body;
  }
  // The script exists but its interpreter does not, so starting it fails with ENOENT. That is
  // answered differently from a Blender path that does not exist, below.
  auto unstartable = export_blend_glb(request(stand_in("exit 0", "/no/such/interpreter")));
  ASSERT_FALSE(unstartable.ok());
  EXPECT_EQ(unstartable.message(), "Blender를 실행할 수 없습니다: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  auto missing_source = request(stand_in("exit 0"));
  missing_source.source = dir.path() / "gone.blend";
  EXPECT_EQ(export_blend_glb(missing_source).message(),
            "파일을 읽을 수 없습니다: " + std::string(std::strerror(ENOENT)) + " (os error 2)");
  auto not_found = export_blend_glb(request((dir.path() / "nowhere").string()));
  ASSERT_FALSE(not_found.ok());
  // The code and the message are the same text here.
  EXPECT_EQ(not_found.error().code, "BLENDER_NOT_FOUND");
  EXPECT_EQ(not_found.message(), "BLENDER_NOT_FOUND");
}

// A FIFO or a link to a device named .blend is refused before Blender runs,
// so it never holds the one export at a time.
TEST_F(BlenderExport, ASourceThatIsNotARegularFileIsRefusedBeforeBlenderRuns) {
  // With no writer, opening this FIFO for reading would block, and the link to /dev/zero below
  // would never reach an end.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.blend").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero.blend");
  for (const char* name : {"pipe.blend", "zero.blend"}) {
    auto hostile = request(stand_in("cat \"$2\" > /dev/null; exit 0"));
    hostile.source = dir.path() / name;
    auto exported = export_blend_glb(hostile);
    ASSERT_FALSE(exported.ok()) << name;
    EXPECT_EQ(exported.message(), "파일을 읽을 수 없습니다: " + std::string(std::strerror(EINVAL)) + " (os error 22)");
  }
  // An empty run log shows that the refusal came before the program was started.
  EXPECT_EQ(runs(), 0u);
  EXPECT_EQ(files_in_cache(), 0u);
}

// Restores an environment variable of the test process when it ends.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
  // literals.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may make the pointer from getenv invalid.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again, which is not the same as setting it to an
  // empty string.
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(BlenderExport, BlenderStartsWithoutAnotherPythonsSettingsAndWithTheSystemsProgramsFirst) {
  const std::string shims = (dir.path() / "shims").string();
  ScopedVariable home("PYTHONHOME", "/opt/other-python");
  ScopedVariable path("PYTHONPATH", "/opt/other-python/lib");
  // The expected result puts the four system folders first, then the remaining entries in their
  // old order. /usr/bin and /bin are not repeated, and the empty entry between the two colons,
  // which would mean the current folder, is gone.
  ScopedVariable search("PATH", shims + ":/usr/bin:" + shims + "/more::/bin");
  const fs::path seen = dir.path() / "environment";
  auto exported = export_blend_glb(request(stand_in("env > '" + seen.string() + "'; printf glTF > \"$work\"")));
  ASSERT_TRUE(exported.ok()) << exported.message();
  // The leading line break lets "\nPATH=" match at the start of a line even when PATH comes first,
  // and keeps it from matching the end of another variable's name.
  const std::string environment = "\n" + read_all(seen);
  EXPECT_EQ(environment.find("PYTHONHOME="), std::string::npos) << environment;
  EXPECT_EQ(environment.find("PYTHONPATH="), std::string::npos) << environment;
  EXPECT_NE(environment.find("\nPATH=/usr/bin:/bin:/usr/sbin:/sbin:" + shims + ":" + shims + "/more\n"),
            std::string::npos)
      << environment;
}

TEST_F(BlenderExport, ARunPastTheTimeOutIsStoppedAndAnswered) {
  auto slow = request(stand_in("printf part > \"$work\"; sleep 30"));
  // Far below the script's 30 seconds; the 5-second limit further down shows that the call did not
  // wait for the script to end.
  slow.timeout = 300ms;
  auto begun = std::chrono::steady_clock::now();
  auto exported = export_blend_glb(slow);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
  ASSERT_FALSE(exported.ok());
  EXPECT_EQ(exported.message(), "Blender 변환이 너무 오래 걸려 멈췄습니다");
  // The script had written part of its output before it was stopped, and that must be gone too.
  EXPECT_EQ(files_in_cache(), 0u);
}

TEST_F(BlenderExport, TwoRequestsAtOnceMakeOneExport) {
  // The pause gives the second request time to arrive while the first is running. If it came
  // later, the cache would answer it and the count would still be 1.
  auto slow = request(stand_in("sleep 1; printf glTF > \"$work\""));
  auto first = std::async(std::launch::async, [&] { return export_blend_glb(slow); });
  auto second = std::async(std::launch::async, [&] { return export_blend_glb(slow); });
  auto a = first.get(), b = second.get();
  ASSERT_TRUE(a.ok() && b.ok()) << a.message() << b.message();
  EXPECT_EQ(a.value(), b.value());
  EXPECT_EQ(runs(), 1u);
}

TEST_F(BlenderExport, AnUnchangedFileIsAnsweredFromTheCacheWhateverItsLetterCase) {
  auto exported = export_blend_glb(request(stand_in("printf glTF > \"$work\"")));
  ASSERT_TRUE(exported.ok()) << exported.message();
  fs::path finished = decode_path(exported.value());
  // Set back a day, so that the renewal shows even where file times are coarse.
  fs::last_write_time(finished, fs::file_time_type::clock::now() - 24h);
  auto before = fs::last_write_time(finished);
  auto again = request((dir.path() / "nowhere").string());  // no Blender needed for a hit
  // Only the letter case of the text differs; source still names the real file, whose time and
  // size go into the key.
  again.path_text = dir.path().string() + "/모델 -p.BLEND";
  auto hit = export_blend_glb(again);
  ASSERT_TRUE(hit.ok()) << hit.message();
  EXPECT_EQ(hit.value(), exported.value());
  EXPECT_GT(fs::last_write_time(finished), before) << "a hit renews the file's age";
  EXPECT_EQ(runs(), 1u);

  // The new text is 31 bytes instead of 23, so the key changes even if both writes fall on the
  // same time stamp.
  test::write_file(source, "changed, and longer than before");
  auto changed = export_blend_glb(request(stand_in("printf glTF2 > \"$work\"")));
  ASSERT_TRUE(changed.ok()) << changed.message();
  EXPECT_NE(changed.value(), exported.value());
}

TEST_F(BlenderExport, ASourceFromBefore1970IsKeyedAtZero) {
  // UTIME_OMIT leaves the access time alone; only the modification time moves, to 100 seconds
  // before 1970.
  const timespec times[2] = {{0, UTIME_OMIT}, {-100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  auto exported = export_blend_glb(request(stand_in("printf glTF > \"$work\"")));
  ASSERT_TRUE(exported.ok()) << exported.message();
  // The key joins the lower-case path, the time and the size, here ending in "|0|23". A negative
  // time is replaced by 0.
  std::string key = "blend|" + lower_full(source.string()) + "|0|" + std::to_string(fs::file_size(source));
  EXPECT_EQ(decode_path(exported.value()), cache / ("b" + thumb_cache_key(key) + ".glb"));
}

TEST_F(BlenderExport, TheCommandsAnswerWhatThePageUses) {
  test::BodyCaller caller(register_blender_commands);
  std::string blender = stand_in("printf glTF > \"$work\"");
  EXPECT_EQ(caller.call("blender_found", {{"blender", blender}}).value, true);
  EXPECT_EQ(caller.call("blender_found", {{"blender", (dir.path() / "nowhere").string()}}).value, false);
  // The path crosses the command in its encoded text form, and the answer has to be decoded the
  // same way.
  Reply reply = caller.call("blend_glb", {{"path", encode_path(source.native())}, {"blender", blender}});
  ASSERT_FALSE(reply.is_error()) << reply.error;
  fs::path answered = decode_path(reply.value.get<std::string>());
  // The command uses the application's own cache, not the fixture's, so the temporary folder does
  // not take this file with it and the test removes it.
  EXPECT_EQ(answered.parent_path(), app_cache_dir() / "thumbs");
  EXPECT_EQ(read_all(answered), "glTF");
  fs::remove(answered);
}

}  // namespace
}  // namespace bm
