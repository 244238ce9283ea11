// convert_videos through a stand-in ffmpeg that records its arguments and
// plays its progress: names, outputs, failures, the Trash and cancelling.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "convert/convert_fixture.h"
#include "convert/convert_video_args.h"
#include "convert/convert_videos.h"

namespace bm {
namespace {

using test::write_script;

// The source bad.mov fails as ffmpeg fails; slow.mov takes a minute after
// writing half its output. Whole names only: the random parts of temporary
// and test folder names may spell "bad" or "slow" too.
const char* kStandIn = R"(
if [ "$1" = -version ]; then echo 'ffmpeg version 9.9-stand-in'; exit 0; fi
for a in "$@"; do printf '%s\n' "$a"; done >> "$BM_TEST_RECORD"
printf -- '--\n' >> "$BM_TEST_RECORD"
for a in "$@"; do out="$a"; done
out="${out#file:}"
case "$*" in
  */bad.mov\ *) printf 'frame=1\n[out] Conversion failed!\n\n   \n' >&2; exit 1 ;;
  */slow.mov\ *) echo half > "$out"; /bin/sleep 0.15; echo out_time_us=1000000; exec /bin/sleep 60 ;;
esac
# Apart by more than the job runner's 100 ms between events.
for t in 500000 1000000 -5 9000000; do /bin/sleep 0.15; echo "out_time_us=$t"; echo progress=continue; done
echo converted > "$out"
)";

class VideoJob : public test::ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    use_search_path(tools_.path("empty"));
    write_script(tools_, "ffprobe", "echo ' 2.0 '\n");
    set_user_ffmpeg_path(write_script(tools_, "ffmpeg", kStandIn));
    ::setenv("BM_TEST_RECORD", tools_.path("record").c_str(), 1);
  }
  Reply convert(const std::vector<std::string>& sources, const std::string& format, bool delete_original = false) {
    return caller.call("convert_videos", {{"jobId", "job-1"},
                                          {"sources", sources},
                                          {"opts", {{"format", format}, {"quality", 75}, {"width", 320},
                                                    {"fps", 0}, {"alpha", false}, {"audio", true},
                                                    {"deleteOriginal", delete_original}}}});
  }
  std::vector<std::string> currents() {
    std::vector<std::string> out;
    for (const auto& e : caller.progress()) out.push_back(e["current"]);
    return out;
  }
  // The argument vectors ffmpeg was started with, one per run.
  std::vector<std::vector<std::string>> runs() const {
    std::vector<std::vector<std::string>> out(1);
    std::istringstream in(test::TempDir::read_file(tools_.path("record")));
    for (std::string line; std::getline(in, line);) {
      if (line == "--") out.emplace_back();
      else out.back().push_back(line);
    }
    out.pop_back();
    return out;
  }

  test::TempDir tools_;
  test::ConvertCaller caller;
};

TEST_F(VideoJob, ArgumentsNamesAndPercentages) {
  const std::string dash = dir_.write("-i.mov", "v");
  const std::string clip = dir_.write("clip.mov", "v");
  dir_.write("clip.mp4", "old");
  Reply reply = convert({dash, clip}, "mp4");
  ASSERT_FALSE(reply.is_error()) << reply.error;
  EXPECT_EQ(reply.value["ok"], 2);
  EXPECT_EQ(reply.value["outputs"], Json({dir_.path("-i.mp4"), dir_.path("clip (1).mp4")}));
  EXPECT_EQ(dir_.read("-i.mp4"), "converted\n");
  EXPECT_EQ(dir_.read("clip.mp4"), "old");
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"-i.mov", "-i.mp4", "clip (1).mp4", "clip.mov", "clip.mp4"}));

  const auto argv = runs();
  ASSERT_EQ(argv.size(), 2u);
  std::vector<std::string> want{"-y", "-nostdin", "-hide_banner", "-loglevel", "error", "-progress", "pipe:1",
                                "-nostats", "-i", "file:" + dash};
  for (auto& arg : build_video_args(VideoOpts{"mp4", 75, 320, 0, false, true, false})) want.push_back(arg);
  ASSERT_EQ(argv[0].size(), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(argv[0].begin(), argv[0].end() - 1), want);
  // Written under a hidden name beside the output, which keeps its extension.
  EXPECT_TRUE(argv[0].back().starts_with("file:" + dir_.path(".-i.mp4.part-"))) << argv[0].back();
  EXPECT_TRUE(argv[0].back().ends_with(".mp4"));

  // The job runner thins events closer than 100 ms, and on a busy machine
  // the stand-in's lines can reach it together: what arrives is in order,
  // starts with the first source and ends with the job's end.
  const auto seen = currents();
  const std::vector<std::string> all{"-i.mov",          "-i.mov · 25%",   "-i.mov · 50%",   "-i.mov · 0%",
                                     "-i.mov · 100%",   "clip.mov",       "clip.mov · 25%", "clip.mov · 50%",
                                     "clip.mov · 0%",   "clip.mov · 100%", ""};
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "-i.mov");
  EXPECT_EQ(seen.back(), "");
  auto at = all.begin();
  for (const auto& current : seen) {
    at = std::find(at, all.end(), current);
    ASSERT_NE(at, all.end()) << current << " out of order or unknown";
  }
  for (const auto& e : caller.progress()) {
    EXPECT_EQ(e["op"], "convert");
    EXPECT_EQ(e["jobId"], "job-1");
  }
  EXPECT_EQ(caller.progress().back()["done"], 2);
}

// Every report of the work itself, before the job runner thins them: the
// percentages follow ffmpeg's out_time against the probed duration, clamped.
TEST_F(VideoJob, PercentagesFollowFfmpegsProgress) {
  const std::string clip = dir_.write("clip.mov", "v");
  std::vector<std::string> reported;
  JobHookFns hooks;
  hooks.on_progress = [&](std::string_view, const std::string& current, uint64_t, uint64_t) {
    if (reported.empty() || reported.back() != current) reported.push_back(current);
  };
  auto result = convert_videos_job({clip}, VideoOpts{"mp4", 75, 320, 0, false, true, false}, hooks);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(reported, (std::vector<std::string>{"clip.mov", "clip.mov · 25%", "clip.mov · 50%", "clip.mov · 0%",
                                                "clip.mov · 100%", ""}));
}

TEST_F(VideoJob, AFailingSourceIsRecordedAndTheRestGoOn) {
  const std::string a = dir_.write("a.mov", "v"), bad = dir_.write("bad.mov", "v"), c = dir_.write("c.mov", "v");
  Reply reply = convert({a, bad, c}, "gif", true);
  ASSERT_FALSE(reply.is_error()) << reply.error;
  EXPECT_EQ(reply.value.dump(), Json({{"ok", 2},
                                      {"outputs", {dir_.path("a.gif"), dir_.path("c.gif")}},
                                      {"errors", {{{"name", "bad.mov"}, {"error", "[out] Conversion failed!"}}}}})
                                    .dump());
  // Sources go to the Trash only after their output is whole; the failed one stays.
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"a.gif", "bad.mov", "c.gif"}));
  EXPECT_TRUE(std::filesystem::exists(trash_file("a.mov")));
  EXPECT_TRUE(std::filesystem::exists(trash_file("c.mov")));
}

TEST_F(VideoJob, UnusableSourcesAndFormats) {
  Reply reply = convert({"/", dir_.path("..")}, "mkv");
  EXPECT_EQ(reply.value["errors"].dump(),
            Json({{{"name", ""}, {"error", "상위 폴더를 찾을 수 없습니다"}},
                  {{"name", ""}, {"error", "파일 이름을 읽을 수 없습니다"}}})
                .dump());
  EXPECT_EQ(test::error_of(convert({dir_.write("a.mov", "v")}, "mp4/../../x")),
            "지원하지 않는 대상 형식: mp4/../../x");
  EXPECT_EQ(convert({}, "mp4").value.dump(), R"({"ok":0,"outputs":[],"errors":[]})");
  EXPECT_EQ(caller.progress().back().dump(), R"({"jobId":"job-1","op":"convert","current":"","done":0,"total":0})");
}

// ffmpeg is never handed a FIFO (it would wait for a writer) nor a device
// (it would read without end): each is named as a failed source.
TEST_F(VideoJob, SourcesThatAreNotRegularFilesAreRefused) {
  ASSERT_EQ(::mkfifo(dir_.path("pipe.mov").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir_.path("zero.mov").c_str()), 0);
  Reply reply = convert({dir_.path("pipe.mov"), dir_.path("zero.mov")}, "mp4");
  EXPECT_EQ(reply.value.dump(), Json({{"ok", 0},
                                      {"outputs", Json::array()},
                                      {"errors", {{{"name", "pipe.mov"}, {"error", "Invalid argument (os error 22)"}},
                                                  {{"name", "zero.mov"}, {"error", "Invalid argument (os error 22)"}}}}})
                                    .dump());
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"pipe.mov", "zero.mov"}));
}

TEST_F(VideoJob, CancelMidFileLeavesNoOutput) {
  const std::string first = dir_.write("first.mov", "v"), slow = dir_.write("slow.mov", "v");
  Reply reply;
  std::thread job([&] { reply = convert({first, slow, dir_.write("third.mov", "v")}, "webm"); });
  for (int i = 0; i < 500; ++i) {
    const auto seen = currents();
    if (std::find(seen.begin(), seen.end(), "slow.mov · 50%") != seen.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  caller.cancel("job-1");
  job.join();
  EXPECT_EQ(test::error_of(reply), "변환이 취소되었습니다");
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"first.mov", "first.webm", "slow.mov", "third.mov"}));
}

}  // namespace
}  // namespace bm
