// The ffmpeg command lines per target, the error line taken from ffmpeg's
// output and the result record.
#include <gtest/gtest.h>

#include "convert/convert_ffmpeg_image.h"
#include "convert/convert_image.h"
#include "convert/convert_outputs.h"
#include "convert/convert_video_args.h"

namespace bm {
namespace {

using Args = std::vector<std::string>;

// Builds the options for one case of the table; the last VideoOpts field is false in all of them.
VideoOpts opts(std::string format, uint8_t quality, uint32_t width, double fps, bool alpha, bool audio) {
  return VideoOpts{std::move(format), quality, width, fps, alpha, audio, false};
}

// The GIF filter: one copy of the frames yields the palette, the other is drawn with it. The
// labelled branches make it a filter graph, so it goes under -filter_complex, and any fps or scale
// filter is put in front of it with a comma.
const std::string kPalette =
    "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle";
// The H.264 arguments for quality 0, which counts as 1: 34 - 18 * 1 / 100 = 33.82, rounded to CRF
// 34.
const Args kH264 = {"-c:v", "libx264", "-crf", "34", "-preset", "medium", "-pix_fmt", "yuv420p"};

// Joins the lists in the order given. The order counts, because the tests compare whole argument
// vectors.
Args joined(std::initializer_list<Args> parts) {
  Args out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Whole vectors are compared, so a missing, extra or moved argument fails. The fps filter comes
// before the scale, and a height of -2 lets ffmpeg keep the aspect ratio with an even height. A
// width of 0 and a rate of 0 or -1 add no filter, and a rate of 30 is written "30", not "30.0".
TEST(VideoArgs, EveryTarget) {
  // Quality 0 counts as 1 here too: 55 - 35 * 1 / 100 = 54.65, rounded to 55.
  const Args av1_q1 = {"-c:v", "libaom-av1", "-crf", "55", "-b:v", "0", "-cpu-used", "6", "-row-mt", "1"};
  const struct {
    VideoOpts opts;
    Args want;
  } cases[] = {
      {opts("mp4", 0, 0, 0, false, true),
       joined({kH264, {"-movflags", "+faststart", "-c:a", "aac", "-b:a", "192k"}})},
      {opts("mp4", 0, 0, 0, false, false), joined({kH264, {"-movflags", "+faststart", "-an"}})},
      {opts("mkv", 75, 0, 0, false, true),
       {"-c:v", "libx264", "-crf", "20", "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"}},
      {opts("webm", 0, 640, 15, true, true),
       {"-vf", "fps=15,scale=640:-2:flags=lanczos", "-c:v", "libvpx-vp9", "-crf", "48", "-b:v", "0", "-row-mt", "1",
        "-pix_fmt", "yuva420p", "-c:a", "libopus", "-b:a", "128k"}},
      {opts("webm", 100, 0, 0, false, false),
       {"-c:v", "libvpx-vp9", "-crf", "20", "-b:v", "0", "-row-mt", "1", "-pix_fmt", "yuv420p", "-an"}},
      {opts("gif", 50, 480, 10, true, true),
       {"-filter_complex", "fps=10,scale=480:-2:flags=lanczos," + kPalette, "-loop", "0", "-an"}},
      {opts("gif", 50, 0, 0, false, false), {"-filter_complex", kPalette, "-loop", "0", "-an"}},
      {opts("avif", 0, 0, 0, true, false),
       joined({{"-filter_complex", "[0:v]format=yuva420p,split[m][t];[t]alphaextract[a]", "-map", "[m]", "-map",
                "[a]"},
               av1_q1,
               {"-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray", "-an"}})},
      {opts("avif", 0, 320, 0, true, false),
       joined({{"-filter_complex", "[0:v]scale=320:-2:flags=lanczos,format=yuva420p,split[m][t];[t]alphaextract[a]",
                "-map", "[m]", "-map", "[a]"},
               av1_q1,
               {"-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray", "-an"}})},
      {opts("avif", 0, 0, 0, false, true), joined({av1_q1, {"-pix_fmt", "yuv420p", "-an"}})},
      {opts("mov", 0, 0, 0, true, false),
       {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-an"}},
      {opts("mov", 0, 0, 0, true, true),
       {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-c:a", "pcm_s16le"}},
      {opts("mov", 0, 0, 0, false, false), joined({kH264, {"-an"}})},
      {opts("webp", 250, 0, 0, false, false),
       {"-c:v", "libwebp", "-q:v", "100", "-loop", "0", "-pix_fmt", "yuv420p", "-an"}},
      {opts("webp", 0, 0, 0, true, false),
       {"-c:v", "libwebp", "-q:v", "1", "-loop", "0", "-pix_fmt", "yuva420p", "-an"}},
      {opts("mp3", 50, 0, 0, false, false), {"-vn", "-c:a", "libmp3lame", "-q:a", "2"}},
      {opts("m4a", 50, 640, 0, false, true), {"-vf", "scale=640:-2:flags=lanczos", "-vn", "-c:a", "aac", "-b:a", "192k"}},
      {opts("wav", 50, 0, 0, true, false), {"-vn", "-c:a", "pcm_s16le"}},
      {opts("MP4", 0, 0, 0, false, true), joined({kH264, {"-c:a", "aac", "-b:a", "192k", "-an"}})},
      {opts("mkv", 0, 0, 29.97, false, false), joined({{"-vf", "fps=29.97"}, kH264, {"-an"}})},
      {opts("mkv", 0, 0, 30, false, false), joined({{"-vf", "fps=30"}, kH264, {"-an"}})},
      {opts("mkv", 0, 0, -1, false, false), joined({kH264, {"-an"}})},
  };
  for (const auto& c : cases) EXPECT_EQ(build_video_args(c.opts), c.want) << c.opts.format;
}

// The second argument of crf_text is the span and the third the CRF at the low end, so the result
// is high - span * q / 100. For H.264, q 25 gives 34 - 4.5 = 29.5 and q 75 gives 34 - 13.5 = 20.5;
// halves go to the even neighbour, 30 and 20. For AV1, q 30 gives 44.5 and so 44, while q 50 gives
// 37.5 and so 38.
TEST(VideoArgs, CrfTableRoundsHalvesToEven) {
  const struct {
    int q;
    std::string vp9, h264, av1;
  } rows[] = {
      {1, "48", "34", "55"},  {10, "45", "32", "52"}, {25, "41", "30", "46"}, {30, "40", "29", "44"},
      {50, "34", "25", "38"}, {70, "28", "21", "30"}, {75, "27", "20", "29"}, {100, "20", "16", "20"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(crf_text(r.q, 28, 48), r.vp9) << r.q;
    EXPECT_EQ(crf_text(r.q, 18, 34), r.h264) << r.q;
    EXPECT_EQ(crf_text(r.q, 35, 55), r.av1) << r.q;
  }
  // Quality is clamped to 1..100, so both ends of the uint8_t range map to a usable value.
  EXPECT_EQ(normalised_quality(0), 1);
  EXPECT_EQ(normalised_quality(255), 100);
}

TEST(VideoArgs, StillImageOutputs) {
  // Quality 30 is one of the halves, 44.5, so this also fails if the rounding changes.
  EXPECT_EQ(avif_still_args(30, false),
            (Args{"-c:v", "libaom-av1", "-still-picture", "1", "-crf", "44", "-b:v", "0", "-cpu-used", "6",
                  "-pix_fmt", "yuv420p"}));
  // Quality 255 clamps to 100, which gives CRF 55 - 35 = 20. With alpha, the picture is split into
  // a colour stream and a gray stream that carries the alpha, hence two maps and two pixel
  // formats.
  EXPECT_EQ(avif_still_args(255, true),
            (Args{"-filter_complex", "[0:v]format=yuva420p,split[m][t];[t]alphaextract[a]", "-map", "[m]", "-map",
                  "[a]", "-c:v", "libaom-av1", "-still-picture", "1", "-crf", "20", "-b:v", "0", "-cpu-used", "6",
                  "-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray"}));
  // The null filter passes the first video stream through unchanged. VP9 takes its alpha through
  // yuva420p, so unlike AVIF it needs no second stream.
  EXPECT_EQ(webm_still_args(0, true),
            (Args{"-filter_complex", "[0:v:0]null[v]", "-map", "[v]", "-c:v", "libvpx-vp9", "-crf", "48", "-b:v", "0",
                  "-row-mt", "1", "-pix_fmt", "yuva420p", "-an"}));
}

TEST(VideoArgs, FormatsAreOnlyPlainExtensions) {
  for (const char* good : {"mp4", "MP4", "m4a", "x264"}) EXPECT_TRUE(is_plain_extension(good)) << good;
  // The format becomes the extension of the output name, so anything but ASCII letters and digits
  // is refused: a slash or dot could change the path, and a leading dash could read as an option.
  for (const char* bad : {"", "mp4/../../x", "a.b", "-y", "mp4 ", "äö"}) EXPECT_FALSE(is_plain_extension(bad)) << bad;
}

TEST(FfmpegErrorText, LastLineWithText) {
  // Lines holding only blanks are passed over from the end, so the trailing "   " does not hide
  // the message.
  EXPECT_EQ(ffmpeg_error_text("frame=1\n[out] Conversion failed!\n\n   \n"), "[out] Conversion failed!");
  // With CRLF line ends the carriage return must not stay on the returned line.
  EXPECT_EQ(ffmpeg_error_text("frame=1\r\n[out] Conversion failed!\r\n\r\n   \r\n"), "[out] Conversion failed!");
  // Output without any text gives a fixed message, so the user never sees an empty error.
  EXPECT_EQ(ffmpeg_error_text(""), "알 수 없는 오류");
  EXPECT_EQ(ffmpeg_error_text("  \n \n"), "알 수 없는 오류");
  EXPECT_EQ(ffmpeg_error_text("only"), "only");
}

TEST(ConvResultRecord, KeysInOrder) {
  // Empty lists are written as [] and not null, and the keys keep this order, which is not
  // alphabetical.
  EXPECT_EQ(conv_result_json(ConvResult{}).dump(), R"({"ok":0,"outputs":[],"errors":[]})");
  ConvResult r{2, {"/a.mp4", "/b \"q\".mp4"}, {{"c.mov", "bad"}}};
  EXPECT_EQ(conv_result_json(r).dump(),
            R"({"ok":2,"outputs":["/a.mp4","/b \"q\".mp4"],"errors":[{"name":"c.mov","error":"bad"}]})");
}

}  // namespace
}  // namespace bm
