// Every target through Debian's ffmpeg, from clips ffmpeg generates itself,
// checked with ffprobe: codecs, size and duration; a cancel mid-file.
#include <gtest/gtest.h>

#include <thread>

#include "base/run_program.h"
#include "convert/convert_fixture.h"

namespace bm {
namespace {

using test::have_ffmpeg;
using test::make_clip;
using test::probe;

struct Stream {
  std::string codec;
  int width = 0, height = 0;
  bool alpha = false;  // a pixel format with alpha, or VP9's alpha side channel
};

// Picks the streams of one type from ffprobe's JSON, in file order. Missing keys fall back to
// empty or zero, so a stream without a size or tags does not throw.
std::vector<Stream> streams_of(const Json& info, const std::string& type) {
  std::vector<Stream> out;
  for (const auto& s : info.value("streams", Json::array())) {
    if (s.value("codec_type", "") != type) continue;
    // ffprobe can report VP9 with alpha as plain yuv420p, because the alpha travels beside the
    // main picture; then only the alpha_mode tag tells. The tag is looked up in both spellings.
    const bool alpha = s.value("pix_fmt", "").starts_with("yuva") ||
                       s.value("tags", Json::object()).value("alpha_mode", "") == "1" ||
                       s.value("tags", Json::object()).value("ALPHA_MODE", "") == "1";
    out.push_back({s.value("codec_name", ""), s.value("width", 0), s.value("height", 0), alpha});
  }
  return out;
}

class RealFfmpeg : public test::ConvertTest {
 protected:
  // The clips are made once for all tests, since each takes an ffmpeg run. Without ffmpeg, clips_
  // stays null, and SetUp skips every test before clip() could use it.
  static void SetUpTestSuite() {
    if (!have_ffmpeg()) return;
    clips_ = new test::TempDir;
    // 64x48 at 10 frames a second for 2 seconds; EveryTarget checks its outputs against this size
    // and duration.
    const std::vector<std::string> picture{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2"};
    const std::vector<std::string> sound{"-f", "lavfi", "-i", "sine=frequency=440:duration=2"};
    std::vector<std::string> with_sound = picture;
    with_sound.insert(with_sound.end(), sound.begin(), sound.end());
    for (const char* a : {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}) with_sound.push_back(a);
    make_clip(clips_->path("sound.mp4"), with_sound);
    std::vector<std::string> silent = picture;
    for (const char* a : {"-c:v", "libx264", "-pix_fmt", "yuv420p"}) silent.push_back(a);
    make_clip(clips_->path("silent.mkv"), silent);
    // Half-transparent frames, kept as RGBA in PNG frames of a MOV.
    make_clip(clips_->path("alpha.mov"), {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2,format=rgba,"
                                          "colorchannelmixer=aa=0.5", "-c:v", "png"});
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  void SetUp() override {
    ConvertTest::SetUp();
    // The base SetUp has already run, so the skipped test still has a matching TearDown.
    if (!have_ffmpeg()) GTEST_SKIP() << "Debian's ffmpeg is not installed (scripts/packages.txt)";
  }
  // Each test works on a copy in its own folder, so the shared clip is not touched. Overwriting is
  // allowed because several cases use the same clip.
  std::string clip(const std::string& name) {
    const std::string copy = dir_.path(name);
    std::filesystem::copy_file(clips_->path(name), copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }
  Reply convert(const std::vector<std::string>& sources, const std::string& format, uint32_t width, bool alpha,
                bool audio) {
    // The options are sent as an array, so their order must match the fields of VideoOpts: format,
    // quality 60, width, a frame rate of 0 that keeps the source's, alpha, audio and a last false.
    // The job id "real" is the one the cancel test uses.
    return caller.call("convert_videos", {{"jobId", "real"},
                                          {"sources", sources},
                                          {"opts", {format, 60, width, 0, alpha, audio, false}}});
  }

  static test::TempDir* clips_;
  test::ConvertCaller caller;
};

test::TempDir* RealFfmpeg::clips_ = nullptr;

TEST_F(RealFfmpeg, EveryTarget) {
  // The alpha.mov clip has no sound, so asking for audio yields no audio stream. AVIF with alpha
  // has two AV1 streams, one for colour and one for the alpha, and the sound formats drop the
  // picture.
  const struct {
    std::string source, format;
    bool alpha, audio;
    uint32_t width;
    std::vector<std::string> video, sound;  // codecs of the output's streams
  } cases[] = {
      {"sound.mp4", "mp4", false, true, 32, {"h264"}, {"aac"}},
      {"sound.mp4", "mkv", false, false, 0, {"h264"}, {}},
      {"sound.mp4", "mov", false, true, 0, {"h264"}, {"aac"}},
      {"alpha.mov", "mov", true, true, 0, {"prores"}, {}},
      {"sound.mp4", "webm", false, true, 32, {"vp9"}, {"opus"}},
      {"alpha.mov", "webm", true, false, 0, {"vp9"}, {}},
      {"sound.mp4", "gif", false, true, 32, {"gif"}, {}},
      {"alpha.mov", "webp", true, false, 0, {"webp"}, {}},
      {"silent.mkv", "avif", false, false, 32, {"av1"}, {}},
      {"alpha.mov", "avif", true, false, 0, {"av1", "av1"}, {}},
      {"sound.mp4", "mp3", false, false, 0, {}, {"mp3"}},
      {"sound.mp4", "m4a", false, false, 0, {}, {"aac"}},
      {"sound.mp4", "wav", false, false, 0, {}, {"pcm_s16le"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " → " + c.format);
    Reply reply = convert({clip(c.source)}, c.format, c.width, c.alpha, c.audio);
    ASSERT_FALSE(reply.is_error()) << reply.error;
    // Checked before outputs[0] is read, because a failed source is listed in errors while the
    // reply itself succeeds.
    ASSERT_EQ(reply.value["errors"], Json::array());
    const std::string output = reply.value["outputs"][0];
    const Json info = probe(output);
    std::vector<std::string> video, sound;
    for (const auto& s : streams_of(info, "video")) {
      video.push_back(s.codec);
      // AVIF carries its alpha as a separate gray stream, so no single stream shows it.
      if (c.alpha && c.format != "avif" && c.format != "webp") EXPECT_TRUE(s.alpha) << c.format;
      if (c.format == "webp") continue;  // the animated-WebP decoder reports no size
      EXPECT_EQ(s.width, c.width ? int(c.width) : 64);
      // A width of 32 gives 32 * 48 / 64 = 24, already even, so the scale filter's rounding
      // changes nothing.
      EXPECT_EQ(s.height, c.width ? int(c.width) * 48 / 64 : 48);
    }
    for (const auto& s : streams_of(info, "audio")) sound.push_back(s.codec);
    EXPECT_EQ(video, c.video);
    EXPECT_EQ(sound, c.sound);
    if (c.format != "webp" && c.format != "avif") {
      const double seconds = std::stod(info["format"].value("duration", "0"));
      // The margin allows for codecs that pad or cut the sound to whole frames. A missing duration
      // reads as 0 and fails.
      EXPECT_NEAR(seconds, 2.0, 0.25);
    }
    // Cleared so that the next case does not meet the output of an earlier one.
    std::filesystem::remove(output);
  }
  // Nothing but the sources is left: no temporary file of any run.
  for (const auto& name : dir_.names()) EXPECT_FALSE(name.starts_with(".")) << name;
}

TEST_F(RealFfmpeg, PercentagesAndACancelMidFile) {
  const std::string longer = dir_.path("long.mp4");
  // 30 seconds at 25 frames a second are 750 frames: quick to make with the ultrafast preset, but
  // slow enough to encode as VP9 that the cancel lands mid-file.
  make_clip(longer, {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=30", "-c:v", "libx264", "-preset",
                     "ultrafast", "-pix_fmt", "yuv420p"});
  Reply reply;
  std::thread job([&] { reply = convert({longer}, "webm", 0, false, false); });
  bool percent = false;
  // Polls for up to 1500 * 20 ms = 30 s until an event names the file with a percentage, then
  // cancels. If none comes, the loop still ends, so the job is always cancelled and joined.
  for (int i = 0; i < 1500 && !percent; ++i) {
    for (const auto& e : caller.progress()) {
      const std::string current = e["current"];
      percent = percent || (current.starts_with("long.mp4 · ") && current.ends_with("%"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  caller.cancel("real");
  job.join();
  EXPECT_TRUE(percent);
  EXPECT_EQ(test::error_of(reply), "변환이 취소되었습니다");
  // Only the source is left, so the unfinished output has been removed too.
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"long.mp4"});
}

TEST_F(RealFfmpeg, StillPicturesAsAvifAndWebm) {
  const std::string png = dir_.path("still.png");
  make_clip(png, {"-f", "lavfi", "-i", "testsrc=size=40x30:rate=1:duration=1,format=rgba", "-frames:v", "1"});
  const std::string b64 = [&] {
    // The option -w0 stops base64 from breaking its output into lines. If the program fails, the
    // text is empty and the checks below fail.
    auto run = run_program("base64", {"-w0", png});
    return run.ok() ? run.value().out : std::string();
  }();
  for (const auto& [format, codec] : {std::pair{"avif", "av1"}, std::pair{"webm", "vp9"}}) {
    // The file board.pur is never created: the picture comes from b64, and src only supplies the
    // folder and the base name, giving board.avif and board.webm.
    Reply reply = caller.call("save_flat_image", {{"src", dir_.path("board.pur")}, {"b64", b64}, {"format", format},
                                                  {"icoSizes", Json::array()}, {"quality", 50},
                                                  {"deleteOriginal", false}, {"resize", nullptr}});
    ASSERT_FALSE(reply.is_error()) << reply.error;
    EXPECT_EQ(reply.value, dir_.path(std::string("board.") + format));
    const auto video = streams_of(probe(reply.value), "video");
    ASSERT_FALSE(video.empty()) << format;
    EXPECT_EQ(video[0].codec, codec);
    EXPECT_EQ(video[0].width, 40);
  }
  // The list is exact, so a leftover temporary file from either run would fail here.
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"board.avif", "board.webm", "still.png"}));
}

}  // namespace
}  // namespace bm
