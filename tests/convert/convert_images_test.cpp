// convert_images end to end: every kind of source into every target, read
// back; boards and paint files; the Trash; cancelling; two jobs in one
// folder. Pictures are generated here, paint files and boards by the CLIP
// and board tests' generators, AVIF sources by Debian's ffmpeg.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "convert/convert_fixture.h"
#include "convert/convert_sources.h"
#include "imaging/decode.h"
#include "imaging/encode.h"

namespace bm {
namespace {

using imaging::PixelFormat;
using test::TempDir;
namespace fs = std::filesystem;

// Runs whole conversion jobs and judges them by the reply, by the files left in the folder and by
// the Trash. In the large matrix test make_sources writes the inputs with a note of what each
// decodes to, expected turns that note into the answer for one target, and read_back reduces the
// written file to the same ReadBack so the two can be compared. Most jobs go through
// ImageJob::convert under the job id "images"; one calls convert_images_job directly to control
// the cancel hook. Tests that use threads join them before they read a reply.
const std::string kClips = BM_CLIP_FIXTURES;
const std::string kBoards = BM_BOARD_FIXTURES;

// What a written file reads back as.
struct ReadBack {
  uint32_t width = 0, height = 0;
  // A failed read puts its reason here with a size of 0 × 0, so the mismatch message tells what
  // went wrong.
  std::string kind;  // "png Rgba16", "jpeg Rgb8", "av1", "vp9", …
  // Counts the pictures inside an ICO; other formats keep 1.
  size_t entries = 1;

  bool operator==(const ReadBack&) const = default;
};

// Lets the test library print a readable value when two ReadBacks differ.
std::ostream& operator<<(std::ostream& out, const ReadBack& r) {
  return out << r.width << "×" << r.height << " " << r.kind << " (" << r.entries << ")";
}

const char* format_name(PixelFormat f) {
  // Indexed by the enum's number without a bounds check, so the order must follow PixelFormat.
  static const char* names[] = {"Gray8", "GrayAlpha8", "Rgb8", "Rgba8", "Gray16", "GrayAlpha16", "Rgb16", "Rgba16"};
  return names[int(f)];
}

ReadBack read_back(const std::string& path) {
  const std::string bytes = TempDir::read_file(path);
  if (path.ends_with(".avif") || path.ends_with(".webm")) {
    // Only the first stream counts. A failed probe gives an empty object, and the loop then falls
    // through to "no stream".
    for (const auto& s : test::probe(path).value("streams", Json::array())) {
      return {s.value("width", 0u), s.value("height", 0u), s.value("codec_name", "")};
    }
    return {0, 0, "no stream"};
  }
  // The format comes from the bytes, not from the extension, so a JPEG written under a .png name
  // would be noticed.
  const auto format = imaging::sniff_format(bytes);
  if (!format) return {0, 0, "unknown"};
  auto decoded = imaging::decode(*format, bytes);
  if (!decoded) return {0, 0, decoded.error()};
  static const char* kinds[] = {"png", "jpeg", "gif", "webp", "bmp", "ico"};
  const auto& image = decoded.value().image;
  ReadBack r{image.width, image.height, std::string(kinds[int(*format)]) + " " + format_name(image.format)};
  // The count is a 16-bit little-endian number at offset 4; its low byte is enough below 256
  // entries. The width and height above are those of the one picture the decoder picks.
  if (*format == imaging::Format::Ico) r.entries = uint8_t(bytes[4]);
  return r;
}

struct SourceKind {
  std::string file;  // in the source folder
  // The size of the picture that gets converted. For a paint file that can be the stored preview's
  // size and not the canvas's.
  uint32_t width, height;
  PixelFormat decoded;      // what the decoders make of it
  bool translucent = false;  // some pixel not fully opaque
  bool flattened = false;    // JPEG and BMP outputs are laid over white first
};

// The expected read-back of a source converted to `target` without resizing.
ReadBack expected(const SourceKind& s, const std::string& target) {
  // Only the BMP case uses this. A GIF source decodes to Rgba8 and so gives a BMP with alpha even
  // when it is opaque, while a flattened paint file gives Rgb8.
  const bool alpha = imaging::has_alpha(s.decoded) && !s.flattened;
  if (target == "png") return {s.width, s.height, std::string("png ") + format_name(s.decoded)};
  if (target == "jpeg") return {s.width, s.height, "jpeg Rgb8"};
  // WebP goes by the pixels and not by the format: the opaque GIF source has an alpha channel but
  // reads back as Rgb8.
  if (target == "webp") return {s.width, s.height, s.translucent ? "webp Rgba8" : "webp Rgb8"};
  if (target == "gif") return {s.width, s.height, "gif Rgba8"};
  if (target == "bmp") return {s.width, s.height, alpha ? "bmp Rgba8" : "bmp Rgb8"};
  // The size list in ImageJob::args is 16 and 48, which makes two entries, and the decoder returns
  // the larger one.
  if (target == "ico") return {48, 48, "ico Rgba8", 2};
  if (target == "avif") return {s.width, s.height, "av1"};
  // What remains is webm. Without resizing, odd sides are kept too, such as the 5 × 3 preview.
  return {s.width, s.height, "vp9"};
}

class ImageJob : public test::ConvertTest {
 protected:
  Json args(const std::vector<std::string>& sources, const std::string& format, Json resize = nullptr,
            bool delete_original = false, const std::string& job = "images") {
    // A complete, valid payload; tests that need a bad one replace a single key. The job id is
    // what cancel has to be given.
    return Json{{"jobId", job},      {"sources", sources},   {"format", format},
                {"icoSizes", {16, 48}}, {"quality", 80},       {"deleteOriginal", delete_original},
                {"resize", resize}};
  }
  Reply convert(const std::vector<std::string>& sources, const std::string& format, Json resize = nullptr,
                bool delete_original = false) {
    return caller.call("convert_images", args(sources, format, std::move(resize), delete_original));
  }
  std::string png(const std::string& name, uint32_t w, uint32_t h, PixelFormat format = PixelFormat::Rgba8) {
    return dir_.write(name, imaging::encode_png(test::gradient(w, h, format)).value());
  }

  test::ConvertCaller caller;
};

// Writes every source kind into `folder`.
std::vector<SourceKind> make_sources(const std::string& folder) {
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  const auto picture = [](PixelFormat f) { return test::gradient(24, 16, f); };
  // Alpha from 0 at the left edge to opaque at the right.
  const auto translucent = [](PixelFormat f) {
    // With 8 bits, column 12 gets alpha 255 · 12 / 23 = 133. The largest product, 65535 · 31,
    // still fits 32 bits, so the 16-bit formats can share the formula.
    const uint32_t top = imaging::sample_bytes(f) == 2 ? 65535 : 255;
    return test::make_image(24, 16, f, [top](uint32_t x, uint32_t y, int c) {
      return c == 3 ? top * x / 23 : top * ((x * 5 + y * 11 + uint32_t(c) * 7) % 32) / 31;
    });
  };
  write("rgba.png", imaging::encode_png(translucent(PixelFormat::Rgba8)).value());
  write("deep.png", imaging::encode_png(translucent(PixelFormat::Rgba16)).value());
  write("grey.png", imaging::encode_png(picture(PixelFormat::Gray8)).value());
  write("photo.jpg", imaging::encode_jpeg(picture(PixelFormat::Rgb8), 90).value());
  write("frame.gif", imaging::encode_gif(picture(PixelFormat::Rgb8)).value());
  write("lossless.webp", imaging::encode_webp(picture(PixelFormat::Rgb8), 100, true).value());
  write("plain.bmp", imaging::encode_bmp(picture(PixelFormat::Rgb8)).value());
  // The 24 × 16 picture is placed in a square icon, so this source counts as 32 × 32 in the table
  // below.
  write("icon.ico", imaging::encode_ico(translucent(PixelFormat::Rgba8), {32}).value());
  for (const char* clip : {"preview_rgb.clip", "layers.clip", "modes.clip"}) fs::copy_file(kClips + "/" + clip, folder + "/" + clip);
  fs::copy_file(kBoards + "/two_images.pur", folder + "/two_images.pur");
  // One frame in yuv420p carries no alpha, hence Rgb8 in the table. The assertion inside make_clip
  // only leaves make_clip: after a failure this function goes on and the still.avif entry has no
  // file.
  test::make_clip(folder + "/still.avif", {"-f", "lavfi", "-i", "testsrc=size=24x16:rate=1:duration=1", "-frames:v",
                                           "1", "-c:v", "libaom-av1", "-still-picture", "1", "-pix_fmt", "yuv420p"});
  // The caller pairs entry i with output i, so the order here is the order of the job's sources.
  return {
      {"rgba.png", 24, 16, PixelFormat::Rgba8, true},
      {"deep.png", 24, 16, PixelFormat::Rgba16, true},
      {"grey.png", 24, 16, PixelFormat::Gray8},
      {"photo.jpg", 24, 16, PixelFormat::Rgb8},
      {"frame.gif", 24, 16, PixelFormat::Rgba8},
      {"lossless.webp", 24, 16, PixelFormat::Rgb8},
      {"plain.bmp", 24, 16, PixelFormat::Rgb8},
      {"icon.ico", 32, 32, PixelFormat::Rgba8, true},
      // The stored preview (5 × 3) is smaller than the canvas and unlike the render.
      {"preview_rgb.clip", 5, 3, PixelFormat::Rgba8, false, true},
      // Its preview (3 × 2, half transparent) is unlike the render, which it replaces.
      {"layers.clip", 3, 2, PixelFormat::Rgba8, true, true},
      // No preview: the layers composited.
      {"modes.clip", 48, 32, PixelFormat::Rgba8, false, true},
      {"two_images.pur", 2, 2, PixelFormat::Rgb8},
      {"still.avif", 24, 16, PixelFormat::Rgb8},
  };
}

TEST_F(ImageJob, EverySourceKindIntoEveryTarget) {
  // One source is an AVIF and two targets need ffmpeg. All sources travel in one job, so without
  // it every target would report an error.
  if (!test::have_ffmpeg()) GTEST_SKIP() << "Debian's ffmpeg is not installed (scripts/packages.txt)";
  fs::create_directories(dir_.path("src"));
  const std::vector<SourceKind> kinds = make_sources(dir_.path("src"));
  for (const std::string target : {"png", "jpeg", "webp", "gif", "bmp", "ico", "avif", "webm"}) {
    SCOPED_TRACE(target);
    // Every target works on its own copy of the sources; outputs of an earlier target would
    // otherwise take names and shift the numbering.
    fs::copy(dir_.path("src"), dir_.path(target));
    std::vector<std::string> sources;
    for (const auto& kind : kinds) sources.push_back(dir_.path(target + "/" + kind.file));
    Reply reply = convert(sources, target);
    ASSERT_FALSE(reply.is_error()) << reply.error;
    EXPECT_EQ(reply.value["ok"], kinds.size());
    EXPECT_EQ(reply.value["errors"], Json::array());
    // Matching outputs to sources by index works because each source here, the board included,
    // yields exactly one file.
    ASSERT_EQ(reply.value["outputs"].size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
      const SourceKind& kind = kinds[i];
      SCOPED_TRACE(kind.file);
      const std::string output = reply.value["outputs"][i];
      const std::string extension = target == "jpeg" ? "jpg" : target;
      // Three cases follow: two_images.pur into png gives two_images/two_images 001.png, photo.jpg
      // into jpeg finds its own name taken and gives photo (1).jpg, and the others just change the
      // extension.
      const std::string stem = name_stem(kind.file);
      // Beside the source; a board's pictures in a folder named after it.
      const std::string want = kind.file.ends_with(".pur") ? stem + "/" + stem + " 001." + extension
                               : kind.file == stem + "." + extension ? stem + " (1)." + extension
                                                                     : stem + "." + extension;
      EXPECT_EQ(output, dir_.path(target + "/" + want));
      EXPECT_EQ(read_back(output), expected(kind, target));
    }
    // No temporary file is left, and every source stays.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path(target))) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
    for (const auto& source : sources) EXPECT_TRUE(fs::exists(source)) << source;
  }
}

TEST_F(ImageJob, SixteenBitSamplesSurviveAsPng) {
  const auto image = test::gradient(20, 10, PixelFormat::Rgb16);
  const std::string source = dir_.write("deep.png", imaging::encode_png(image).value());
  Reply reply = convert({source}, "png");
  ASSERT_FALSE(reply.is_error()) << reply.error;
  const std::string written = TempDir::read_file(reply.value["outputs"][0]);
  // The offset is 8 bytes of signature, 4 of length, 4 of chunk type and 4 each for width and
  // height: 24.
  EXPECT_EQ(uint8_t(written[24]), 16);  // IHDR bit depth
  EXPECT_EQ(imaging::decode_png(written).value().image.pixels, image.pixels);
}

TEST_F(ImageJob, ResizingOnEveryRoute) {
  // The sides are chosen for rounding and limits: half of 1001 × 3 is 500.5 × 1.5 and gives 500 ×
  // 1, and 1600 × 900 under 800 gives 800 × 450. The array form of the resize is read by position,
  // and its 1000 % is held to 400 %, so 640 × 480 becomes 2560 × 1920.
  const std::string a = png("a.png", 1001, 3), b = png("b.png", 1600, 900), c = png("c.png", 640, 480);
  const struct {
    std::string source;
    Json resize;
    uint32_t w, h;
  } cases[] = {
      {a, {{"mode", "percent"}, {"value", 50}}, 500, 1},  {b, {{"mode", "max"}, {"value", 800}}, 800, 450},
      {c, {{"mode", "max"}, {"value", 800}}, 640, 480},    {c, {{"mode", "max"}, {"value", 0}}, 640, 480},
      {c, Json::array({"percent", 1000}), 2560, 1920},    {png("d.png", 50, 50), {{"mode", "percent"}, {"value", 1}}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resize.dump());
    Reply reply = convert({c.source}, "bmp", c.resize);
    ASSERT_FALSE(reply.is_error()) << reply.error;
    ASSERT_EQ(reply.value["outputs"].size(), 1u) << reply.value.dump();
    // The path must come from the reply: c.png is converted several times, and the later results
    // get numbered names.
    const ReadBack back = read_back(reply.value["outputs"][0]);
    EXPECT_EQ(back.width, c.w);
    EXPECT_EQ(back.height, c.h);
  }
  // Icons are sized by their sizes alone.
  Reply icon = convert({b}, "ico", {{"mode", "percent"}, {"value", 10}});
  EXPECT_EQ(read_back(icon.value["outputs"][0]), (ReadBack{48, 48, "ico Rgba8", 2}));
  if (!test::have_ffmpeg()) return;
  // Through ffmpeg: the scale filter (even sides), and a still AVIF resized first.
  Reply webm = convert({b}, "webm", {{"mode", "max"}, {"value", 101}});
  EXPECT_EQ(read_back(webm.value["outputs"][0]), (ReadBack{100, 56, "vp9"}));
  Reply avif = convert({a}, "avif", {{"mode", "percent"}, {"value", 50}});
  EXPECT_EQ(read_back(avif.value["outputs"][0]), (ReadBack{500, 1, "av1"}));
}

TEST_F(ImageJob, BoardPicturesByNameInZOrder) {
  const std::string board = dir_.path("convert_names.pur");
  fs::copy_file(kBoards + "/convert_names.pur", board);
  Reply first = convert({board}, "png");
  ASSERT_FALSE(first.is_error()) << first.error;
  const std::string folder = dir_.path("convert_names/");
  // A picture without a usable name takes the board's name and its place among all pictures, which
  // is why 005 follows 001. A repeated name gets a number in brackets, in z order.
  const std::vector<std::string> names{"convert_names 001.png", "cat.png", "cat (1).png", "my_pic.png",
                                       "convert_names 005.png", "linked photo.png"};
  std::vector<std::string> outputs;
  for (const auto& name : names) outputs.push_back(folder + name);
  // The board counts as one success however many files it yields.
  EXPECT_EQ(first.value.dump(), Json({{"ok", 1}, {"outputs", outputs}, {"errors", Json::array()}}).dump());
  // The job tells how far into the board it is (the events thinned in time).
  const auto events = caller.progress();
  // At least one event names the board and one closes the job with an empty current.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0]["current"], "convert_names.pur");
  for (const auto& e : events) {
    const std::string current = e["current"];
    EXPECT_TRUE(current.empty() || current.starts_with("convert_names.pur")) << current;
  }
  // cat.png is the green picture of z 1, cat (1).png the red one of z 2.
  EXPECT_EQ(imaging::decode_png(dir_.read("convert_names/cat.png")).value().image.pixels[1], 255);
  EXPECT_EQ(imaging::decode_png(dir_.read("convert_names/cat (1).png")).value().image.pixels[0], 255);
  // A second export goes into a new folder, and the board then to the Trash.
  Reply second = convert({board}, "jpeg", nullptr, true);
  ASSERT_FALSE(second.is_error()) << second.error;
  // The old folder is not added to: the folder name gets the number, and the pictures inside start
  // again at 001.
  EXPECT_EQ(second.value["outputs"][0], dir_.path("convert_names (1)/convert_names 001.jpg"));
  EXPECT_FALSE(fs::exists(board));
  EXPECT_TRUE(fs::exists(trash_file("convert_names.pur")));
}

// A picture whose name the folder cannot hold fails the board by name; the
// pictures written stay, and the board is kept even when asked to go.
TEST_F(ImageJob, ABoardPictureThatCannotBeWrittenIsNamed) {
  const std::string board = dir_.path("long_name.pur");
  fs::copy_file(kBoards + "/long_name.pur", board);
  Reply reply = convert({board}, "png", nullptr, true);
  ASSERT_FALSE(reply.is_error()) << reply.error;
  // Common Linux file systems allow 255 bytes in a name, so 300 letters fail when the file is
  // created and not earlier.
  const std::string name(300, 'n');
  // One failed picture makes the whole board an error, although short.png was written. That is
  // also what keeps the board out of the Trash.
  EXPECT_EQ(reply.value["ok"], 0);
  ASSERT_EQ(reply.value["errors"].size(), 1u);
  EXPECT_EQ(reply.value["errors"][0]["name"], "long_name.pur");
  const std::string error = reply.value["errors"][0]["error"];
  EXPECT_TRUE(error.starts_with(name + ": ")) << error;
  EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(dir_.path("long_name/short.png")));
  EXPECT_TRUE(fs::exists(board));
}

TEST_F(ImageJob, BoardsThatYieldNothing) {
  fs::copy_file(kBoards + "/hostile_links.pur", dir_.path("links.pur"));
  fs::copy_file(kBoards + "/v1.pur", dir_.path("old.pur"));
  // The extension only selects the board reader; the content is still checked. This fails alone,
  // and the errors keep the order of the sources.
  const std::string text = dir_.write("text.pur", "not a board");
  Reply reply = convert({dir_.path("links.pur"), dir_.path("old.pur"), text}, "png", nullptr, true);
  ASSERT_FALSE(reply.is_error()) << reply.error;
  const Json& errors = reply.value["errors"];
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0]["error"], "보드에서 꺼낼 이미지가 없습니다");
  EXPECT_TRUE(errors[1]["error"].get<std::string>().starts_with("not a PureRef 2.x file")) << errors[1];
  EXPECT_EQ(errors[2]["name"], "text.pur");
  // No folder was made and no board went to the Trash.
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"links.pur", "old.pur", "text.pur"}));
}

TEST_F(ImageJob, PaintFilesFromPreviewOrLayers) {
  const std::string modes = dir_.path("modes.clip");
  fs::copy_file(kClips + "/modes.clip", modes);
  Reply reply = convert({modes}, "png");
  ASSERT_FALSE(reply.is_error()) << reply.error;
  const auto image = imaging::decode_png(dir_.read("modes.png")).value().image;
  // The fixture holds raw RGBA bytes, 48 × 32 × 4 = 6144 of them. Comparing inside EXPECT_TRUE
  // keeps them out of the failure message.
  EXPECT_TRUE(std::string(image.pixels.begin(), image.pixels.end()) == TempDir::read_file(kClips + "/modes.rgba"));
  // A preview of the canvas's size is taken without rendering (the paper
  // under it is black); a smaller one the render agrees with gives way to it.
  for (const char* name : {"preview_canvas.clip", "render_matches.clip"}) fs::copy_file(kClips + "/" + name, dir_.path(name));
  Reply previews = convert({dir_.path("preview_canvas.clip"), dir_.path("render_matches.clip")}, "png");
  ASSERT_EQ(previews.value["ok"], 2) << previews.value;
  const auto preview = imaging::decode_png(dir_.read("preview_canvas.png")).value().image;
  EXPECT_EQ(preview.width, 5u);
  // Bytes 4 to 7 are the second pixel of the first row. Its colour comes from the stored preview;
  // a render would show the black paper.
  EXPECT_EQ((std::vector<uint8_t>(preview.pixels.begin() + 4, preview.pixels.begin() + 8)),
            (std::vector<uint8_t>{50, 0, 200, 255}));
  const auto render = imaging::decode_png(dir_.read("render_matches.png")).value().image;
  // The full 8 × 6 canvas proves that the render was used and not the smaller preview.
  EXPECT_EQ(render.width, 8u);
  EXPECT_EQ(render.height, 6u);
  const std::string broken = dir_.write("broken.clip", "CSFCHUNK nothing more");
  Reply failed = convert({broken}, "png");
  EXPECT_TRUE(failed.value["errors"][0]["error"].get<std::string>().starts_with(".clip 열기 실패: ")) << failed.value;
}

TEST_F(ImageJob, DeleteOriginalOnlyAfterItsOutputExists) {
  const std::string good = png("good.png", 8, 8), bad = dir_.write("bad.png", "no picture");
  Reply reply = convert({good, bad}, "webp", nullptr, true);
  ASSERT_FALSE(reply.is_error()) << reply.error;
  EXPECT_EQ(reply.value["ok"], 1);
  EXPECT_TRUE(reply.value["errors"][0]["error"].get<std::string>().starts_with("디코드 실패: "));
  // The failed source stays in place and leaves no empty .webp behind, while the good one has been
  // replaced by its output.
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"bad.png", "good.webp"}));
  EXPECT_TRUE(fs::exists(trash_file("good.png")));
  EXPECT_FALSE(fs::exists(trash_file("bad.png")));
}

TEST_F(ImageJob, SummaryEventsAndArguments) {
  Reply empty = convert({}, "png");
  // An empty list is a success, not an error, and still sends the closing event. The comparison is
  // made on text, so the order of the keys counts as well.
  EXPECT_EQ(empty.value.dump(), R"({"ok":0,"outputs":[],"errors":[]})");
  EXPECT_EQ(caller.progress().back().dump(),
            R"({"jobId":"images","op":"convert","current":"","done":0,"total":0})");
  const std::string a = png("a.png", 4, 4), c = png("c.png", 4, 4);
  Reply mixed = convert({a, "relative/b.png", dir_.path("missing.png"), c}, "gif");
  EXPECT_EQ(mixed.value["ok"], 2);
  // The message for the missing file is copied from the reply because its wording is not fixed
  // here; the check after this only wants it to be non-empty. A relative source is named by its
  // last component.
  EXPECT_EQ(mixed.value["errors"].dump(),
            Json({{{"name", "b.png"}, {"error", "절대 경로가 아닙니다"}},
                  {{"name", "missing.png"}, {"error", mixed.value["errors"][1]["error"]}}})
                .dump());
  EXPECT_FALSE(mixed.value["errors"][1]["error"].get<std::string>().empty());
  const Json last = caller.progress().back();
  // Done counts failed sources too: two were converted and two refused.
  EXPECT_EQ(last["done"], 4);
  EXPECT_EQ(last["current"], "");
  // Unknown formats are refused per source, with nothing written.
  Reply upper = convert({a}, "JPEG");
  EXPECT_EQ(upper.value["errors"][0]["error"], "지원하지 않는 대상 형식: JPEG");
  const struct {
    const char* key;
    Json value;
  } bad_args[] = {{"quality", 300}, {"resize", {{"mode", "percent"}}}, {"resize", {{"mode", "none"}, {"value", 5}}},
                  {"sources", "a.png"}, {"icoSizes", Json::array({-1})}};
  for (const auto& b : bad_args) {
    // Starting from a valid payload and changing one key makes sure the error can only be about
    // that key, which the message must name.
    Json payload = args({a}, "png");
    payload[b.key] = b.value;
    EXPECT_TRUE(test::error_of(caller.call("convert_images", payload)).starts_with("invalid args `" + std::string(b.key)))
        << b.key;
  }
  // The mode "none" is valid without a value, while the table above has it refused with one and
  // "percent" refused without one.
  Json none = args({a}, "png", {{"mode", "none"}});
  EXPECT_FALSE(caller.call("convert_images", none).is_error());
  // The refused calls added nothing. The extra a (1).png comes from the last call, whose source
  // already holds the name a.png.
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"a (1).png", "a.gif", "a.png", "c.gif", "c.png"}));
}

TEST_F(ImageJob, CancelBetweenPicturesKeepsOnlyWholeFiles) {
  std::vector<std::string> sources;
  for (int i = 0; i < 4; ++i) sources.push_back(png("p" + std::to_string(i) + ".png", 300, 200));
  // The hook answers no three times and yes from the fourth question on. The expected files depend
  // on how often the job asks, so adding or removing a cancel check in convert_images_job moves
  // the point where it stops.
  int asked = 0;
  JobHookFns hooks;
  // Cancelled while the second picture is written.
  hooks.on_cancelled = [&] { return ++asked > 3; };
  ImageJobOptions options{EncodeOptions{"jpeg", {}, 90}, true, {}};
  auto result = convert_images_job(sources, options, hooks);
  EXPECT_EQ(result.error().code, "CANCELLED");
  EXPECT_EQ(result.message(), "변환이 취소되었습니다");
  // Originals whose outputs were finished are gone even though the job as a whole reports a
  // cancel; p2 and p3 were not touched.
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.png", "p3.png"}));
  for (const char* name : {"p0.jpg", "p1.jpg"}) EXPECT_EQ(read_back(dir_.path(name)).width, 300u) << name;
}

// ffmpeg that writes half an output and then waits a minute.
const char* kSlowFfmpeg = R"(
if [ "$1" = -version ]; then echo 'ffmpeg version 9.9-stand-in'; exit 0; fi
for a in "$@"; do out="$a"; done
out="${out#file:}"
echo half > "$out"
exec /bin/sleep 60
)";

TEST_F(ImageJob, CancelDuringFfmpegLeavesNoPartialOutput) {
  // The script lives outside dir_, so the listing of dir_ below shows only what the job left.
  TempDir tools;
  use_search_path(tools.path("empty"));
  // The script treats its last argument as the output. It calls sleep by its full path because the
  // search path is empty, and exec makes sleep take over the shell's process, so ending that
  // process ends the wait.
  set_user_ffmpeg_path(test::write_script(tools, "ffmpeg", kSlowFfmpeg));
  const std::string board = dir_.path("two_images.pur");
  fs::copy_file(kBoards + "/two_images.pur", board);
  for (const std::string format : {"webm", "avif"}) {
    SCOPED_TRACE(format);
    // The first source is stopped inside ffmpeg and the board must not be started: no folder for
    // it may appear.
    const std::vector<std::string> sources{png("a.png", 8, 8), board};
    Reply reply;
    std::thread job([&] { reply = convert(sources, format, {{"mode", "percent"}, {"value", 50}}); });
    // Wait for ffmpeg's half output (under its hidden temporary name).
    for (int i = 0; i < 500; ++i) {
      // The wait lasts at most 500 × 10 ms, about five seconds, and then cancels anyway, so the
      // test cannot hang here.
      bool half = false;
      for (const auto& name : dir_.names()) half = half || name.find(".part-") != std::string::npos;
      if (half) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    caller.cancel("images");
    // The reply is written by the other thread and may only be read after the join.
    job.join();
    EXPECT_EQ(test::error_of(reply), "변환이 취소되었습니다");
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"a.png", "two_images.pur"}));
    fs::remove(dir_.path("a.png"));
  }
}

TEST_F(ImageJob, WithoutFfmpegAvifSourcesLeaveNoFrameFile) {
  TempDir tools;
  // Nothing can be found: SetUp cleared the user's path and emptied the data folder with the
  // managed copy, and this empties the search path. The source's content therefore does not
  // matter.
  use_search_path(tools.path("empty"));
  const std::string avif = dir_.write("photo.avif", "not read");
  Reply reply = convert({avif}, "png");
  EXPECT_EQ(reply.value["errors"][0]["error"], kFfmpegMissing);
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"photo.avif"});
}

TEST_F(ImageJob, TwoJobsIntoOneFolderNeverShareAName) {
  // Same stems, so both jobs want the same output names; red PNGs, blue BMPs.
  constexpr int kCount = 40;
  std::vector<std::string> reds, blues;
  for (int i = 0; i < kCount; ++i) {
    const std::string stem = "s" + std::to_string(i);
    const auto solid = [](uint32_t red) {
      // The first channel is `red` and the other two its complement, so the two jobs' pictures
      // differ by 255 in every channel.
      return test::make_image(64, 64, PixelFormat::Rgb8, [red](uint32_t, uint32_t, int c) { return c == 0 ? red : 255 - red; });
    };
    reds.push_back(dir_.write(stem + ".png", imaging::encode_png(solid(255)).value()));
    blues.push_back(dir_.write(stem + ".bmp", imaging::encode_bmp(solid(0)).value()));
  }
  // A second caller brings its own job registry, so the jobs share nothing but the process and the
  // folder. Both want s0.jpg, s1.jpg and so on, and only the reservation of names keeps them
  // apart.
  test::ConvertCaller other;
  Reply red_reply, blue_reply;
  std::thread red([&] { red_reply = caller.call("convert_images", args(reds, "jpeg", nullptr, false, "red")); });
  std::thread blue([&] { blue_reply = other.call("convert_images", args(blues, "jpeg", nullptr, false, "blue")); });
  red.join();
  blue.join();
  std::set<std::string> seen;
  for (const auto* reply : {&red_reply, &blue_reply}) {
    ASSERT_FALSE(reply->is_error()) << reply->error;
    ASSERT_EQ(reply->value["ok"], kCount);
    const uint8_t want_red = reply == &red_reply ? 255 : 0;
    for (const std::string output : reply->value["outputs"]) {
      // A path handed out twice fails the insert, within one job or across both.
      EXPECT_TRUE(seen.insert(output).second) << output;
      const auto image = imaging::decode_jpeg(TempDir::read_file(output)).value().image;
      // JPEG is lossy, so a small difference is allowed. A file overwritten by the other job would
      // be off by about 255.
      EXPECT_NEAR(image.pixels[0], want_red, 8) << output;
    }
  }
  EXPECT_EQ(seen.size(), 2u * kCount);
}

}  // namespace
}  // namespace bm
