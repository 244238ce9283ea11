// Where ffmpeg comes from, and the status the page shows, with stand-in
// programs in place of the real ones.
#include <gtest/gtest.h>

#include <chrono>

#include "convert/convert_fixture.h"
#include "convert/convert_tools.h"

namespace bm {
namespace {

using test::write_script;

const char* kWorking = "[ \"$1\" = -version ] && echo 'ffmpeg version 9.9-stand-in Copyright'\n";

class FfmpegLocation : public test::ConvertTest {
 protected:
  // No ffmpeg on the search path unless a test puts one there.
  void SetUp() override {
    ConvertTest::SetUp();
    use_search_path(dir_.path("empty"));
  }
  std::string managed() const { return managed_ffmpeg_dir().string(); }
  test::ConvertCaller caller;
};

TEST_F(FfmpegLocation, NothingAnywhere) {
  EXPECT_EQ(caller.call("ffmpeg_status").value.dump(),
            R"({"found":false,"path":"","version":"","managed":false,"downloadSizeMb":106})");
  EXPECT_EQ(require_ffmpeg().message(), kFfmpegMissing);
  // convert_videos stops before any job or event.
  Reply reply = caller.call("convert_videos", {{"jobId", "j"}, {"sources", {dir_.path("a.mov")}},
                                               {"opts", {"mp4", 75, 0, 0, false, false, false}}});
  EXPECT_EQ(test::error_of(reply), kFfmpegMissing);
  EXPECT_TRUE(caller.progress().empty());
}

TEST_F(FfmpegLocation, UserPathFirstTrimmedAndFfprobeBesideIt) {
  const std::string user = write_script(dir_, "tools/ffmpeg", kWorking);
  write_script(dir_, "tools/ffprobe", kWorking);
  write_script(dir_, "empty/ffmpeg", kWorking);
  Reply reply = caller.call("ffmpeg_set_path", {{"path", "  " + user + " \n"}});
  ASSERT_FALSE(reply.is_error());
  EXPECT_EQ(reply.value["path"], user);
  EXPECT_EQ(reply.value["version"], "ffmpeg version 9.9-stand-in Copyright");
  EXPECT_EQ(reply.value["managed"], false);
  EXPECT_EQ(user_ffmpeg_path(), "  " + user + " \n");
  EXPECT_EQ(locate_tool("ffprobe"), dir_.path("tools/ffprobe"));
  // A user path that does not run is passed over: the search path answers.
  reply = caller.call("ffmpeg_set_path", {{"path", dir_.path("nothing/ffmpeg")}});
  EXPECT_EQ(reply.value["path"], dir_.path("empty/ffmpeg"));
  EXPECT_EQ(reply.value["found"], true);
}

// Found on the search path: the status names the program the system runs,
// by its absolute path, from the first folder that has one.
TEST_F(FfmpegLocation, OnTheSearchPathTheStatusNamesTheProgramByItsPath) {
  write_script(dir_, "first/ffmpeg", kWorking);
  write_script(dir_, "second/ffmpeg", kWorking);
  search_path_.reset();  // restores ours first
  search_path_ = std::make_unique<test::ScopedSearchPath>(dir_.path("nothing") + "::" + dir_.path("first") + ":" +
                                                          dir_.path("second"));
  Json status = caller.call("ffmpeg_status").value;
  EXPECT_EQ(status["path"], dir_.path("first/ffmpeg"));
  EXPECT_EQ(status["found"], true);
  EXPECT_EQ(status["managed"], false);
  EXPECT_EQ(locate_tool("ffmpeg"), dir_.path("first/ffmpeg"));
}

TEST_F(FfmpegLocation, ManagedCopyAndItsRemoval) {
  std::filesystem::create_directories(managed());
  const std::string copy = managed() + "/ffmpeg";
  std::ofstream(copy) << "#!/bin/sh\n" << kWorking;
  ::chmod(copy.c_str(), 0755);
  Json status = caller.call("ffmpeg_status").value;
  EXPECT_EQ(status["path"], copy);
  EXPECT_EQ(status["managed"], true);
  write_script(dir_, "empty/ffmpeg", kWorking);
  status = caller.call("ffmpeg_remove").value;
  EXPECT_FALSE(std::filesystem::exists(managed()));
  EXPECT_EQ(status["path"], dir_.path("empty/ffmpeg"));
  EXPECT_EQ(status["managed"], false);
  EXPECT_FALSE(caller.call("ffmpeg_remove").is_error());
}

TEST_F(FfmpegLocation, ProgramsThatDoNotAnswerProperlyAreRefused) {
  const struct {
    const char* body;
  } cases[] = {
      {"echo 'ffmpeg version 1' >&2\n"},      // version on standard error only
      {"echo 'ffmpeg version 1'; exit 1\n"},  // a failing exit
      {"exit 0\n"},                           // nothing printed
  };
  for (const auto& c : cases) {
    const std::string program = write_script(dir_, "bad", c.body);
    EXPECT_EQ(probe_tool_version(program), std::nullopt) << c.body;
  }
  EXPECT_EQ(probe_tool_version(write_script(dir_, "good", "printf ' v1 \\r\\nmore\\n'\n")), "v1");
}

TEST_F(FfmpegLocation, AHangingProgramIsGivenUp) {
  const std::string program = write_script(dir_, "hang", "exec /bin/sleep 60\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(probe_tool_version(program), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace bm
