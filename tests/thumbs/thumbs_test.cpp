// The thumbnail cache and its commands: keys, image thumbnails, pictures of
// the page, measuring, clearing and pruning.
#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

#include "imaging/decode.h"
#include "support/child_process.h"
#include "thumbs/image_fixtures.h"
#include "thumbs/thumbs_cache.h"
#include "thumbs/thumbs_fixture.h"

namespace bm::test {
namespace {

namespace fs = std::filesystem;

// Builds the argument object of thumb_get. The defaults, mtime 1 and size 2, are not read from the
// file: the tests need fixed values, because both go into the cache key and the expected file
// names are computed from them.
Json thumb_args(const fs::path& path, uint32_t max_dim, int64_t mtime = 1, uint64_t size = 2) {
  return {{"path", path.string()}, {"mtime", mtime}, {"size", size}, {"maxDim", max_dim}};
}

// Chooses the decoder from the bytes, unlike thumb_get, which goes by the extension. The bytes
// must be of a recognised format, since the sniffed result is dereferenced unchecked. A failed
// decode records a test failure and returns an empty image, so a caller that indexes pixels should
// expect an empty buffer.
imaging::Image decode_any(const fs::path& path) {
  const std::string bytes = read_file(path);
  auto decoded = imaging::decode(*imaging::sniff_format(bytes), bytes);
  EXPECT_TRUE(decoded) << decoded.error();
  return decoded ? decoded.value().image : imaging::Image{};
}

void set_mtime(const fs::path& path, time_t seconds) {
  // The first entry is the access time and the second the modification time; utimensat takes both
  // in that order.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// An RLE8 bitmap of `w` (256 to 510) × `h` pixels of one colour: each row
// a run of 255 and, when `whole`, a run of the rest.
std::string rle8_rows(int w, int h, bool whole) {
  // A run is a count byte and a palette index. The count cannot exceed 255, so a row 300 wide
  // needs two runs, 255 and 45. Without the second, the end-of-line mark leaves pixels 255 to 299
  // unset.
  std::string runs;
  for (int y = 0; y < h; ++y) {
    runs += std::string{char(255), char(1)};
    if (whole) runs += std::string{char(w - 255), char(1)};
    runs += std::string("\0\0", 2);
  }
  // The zero pair above ends a row, and 0, 1 ends the bitmap. The explicit length 2 is needed
  // because a string built from the bare literal would stop at the first zero byte.
  runs += std::string("\0\1", 2);
  // Index 0 is black and index 1, used by the runs, is the one colour. Bitmap palettes store blue
  // first, so 200, 100, 50 means red 50, green 100, blue 200.
  const std::string palette = std::string("\0\0\0\0", 4) + std::string{char(200), char(100), char(50), 0};
  return make_bmp({w, h, 8, 1, palette, runs});
}

TEST(ThumbCacheKey, StemIsHalfTheSha256) {
  // The full SHA-256 of "abc" has 64 hex digits; the stem is the first 32 of them, which is 16
  // bytes.
  EXPECT_EQ(thumb_cache_key("abc"), "ba7816bf8f01cfea414140de5dae2223");
  // Names that differ by case are different files here.
  EXPECT_NE(thumb_cache_key(key_text("/Fotos/ÄRGER.JPG")), thumb_cache_key(key_text("/fotos/ärger.jpg")));
  EXPECT_NE(thumb_cache_key("pdf:A"), thumb_cache_key("pdf:a"));
}

TEST(ThumbGate, AFourthTakerWaitsForARelease) {
  ThumbGate gate(3);
  for (int i = 0; i < 3; ++i) gate.acquire();
  // Atomic because the fourth thread writes it while the test thread reads it.
  std::atomic<bool> taken{false};
  std::thread fourth([&] {
    gate.acquire();
    taken = true;
  });
  // The wait can only miss a fault, never invent one: if the fourth thread has not even started
  // after 50 ms, the flag is still false and the check passes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken.load());
  gate.release();
  fourth.join();
  EXPECT_TRUE(taken.load());
  // Three permits taken, one given back, one taken again: 3 - 3 + 1 - 1 = 0.
  EXPECT_EQ(gate.free_permits(), 0u);
}

TEST_F(ThumbsTest, OrientedJpegGetsAnUprightThumbnailAndTheOrientedSize) {
  const fs::path photo = src() / "photo.JPG";
  // Orientation 6 asks for a quarter turn clockwise, so the stored 4000 × 3000 picture is shown as
  // 3000 × 4000.
  write_file(photo, jpeg_with_segments(make_jpeg(4000, 3000), app1_exif(make_tiff(true, 6, nullptr))));
  Reply reply = call("thumb_get", thumb_args(photo, 256));
  ASSERT_FALSE(reply.is_error()) << reply.error;
  // The key text is path, mtime, size and maxDim joined by bars. A change in one of them gives
  // another stem, so an edited file or another bound never meets the old thumbnail.
  const std::string stem = thumb_cache_key(key_text(photo.string()) + "|1|2|256");
  // The w and h of the reply are those of the upright source picture, not of the thumbnail, which
  // is measured separately below.
  EXPECT_EQ(reply.value, (Json{{"src", (cache() / ("i" + stem + ".jpg")).string()}, {"w", 3000}, {"h", 4000}}));
  EXPECT_EQ(read_file(cache() / ("i" + stem + ".meta")), "jpg 3000 4000");
  const imaging::Image thumb = decode_any(cache() / ("i" + stem + ".jpg"));
  // The longer side takes the bound and the other follows: 3000 × 256 / 4000 = 192.
  EXPECT_EQ(thumb.width, 192u);
  EXPECT_EQ(thumb.height, 256u);
  // Turned clockwise: the source's left edge (red 0) is now the top edge.
  EXPECT_LT(thumb.pixels[(0 * 192 + 96) * 3], 30);
  // The index is (row × width + column) × 3, the red byte of an RGB pixel: row 255 is the bottom
  // row and column 96 the middle. The limits 30 and 220 leave room for scaling and JPEG loss.
  EXPECT_GT(thumb.pixels[(255 * 192 + 96) * 3], 220);

  // A small picture that is not upright is enlarged to the bound.
  const fs::path small = src() / "small.jpeg";
  // At 100 × 50 this picture fits the bound of 256, but it still has to be turned, so the file
  // itself cannot serve as its thumbnail. Turned it is 50 × 100, and the factor 2.56 brings it to
  // 128 × 256.
  write_file(small, jpeg_with_segments(make_jpeg(100, 50), app1_exif(make_tiff(false, 6, nullptr))));
  reply = call("thumb_get", thumb_args(small, 256));
  EXPECT_EQ(reply.value["w"], 50);
  EXPECT_EQ(reply.value["h"], 100);
  const imaging::Image enlarged = decode_any(reply.value["src"].get<std::string>());
  EXPECT_EQ(enlarged.width, 128u);
  EXPECT_EQ(enlarged.height, 256u);
}

// A small file that declares a huge picture is refused by its declared size
// before the decoder allocates the picture's coefficients (which a
// progressive or multi-scan JPEG holds whole, whatever the output scale).
TEST_F(ThumbsTest, JpegBombsAreRefusedBeforeDecoding) {
  // The data is that of a real 64 × 64 picture; only the size declared in the header is replaced,
  // so each case file stays small while claiming up to 30000 × 30000 pixels.
  const std::string progressive = make_jpeg(64, 64, false, 90, TJFLAG_PROGRESSIVE);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"progressive-20000.jpg", with_declared_size(progressive, 20000, 20000)},
      {"progressive-30000.jpg", with_declared_size(progressive, 30000, 30000)},
      {"progressive-grey.jpg", with_declared_size(make_jpeg(64, 64, true, 90, TJFLAG_PROGRESSIVE), 30000, 30000)},
      {"baseline-30000.jpg", with_declared_size(make_jpeg(64, 64), 30000, 30000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(src() / c.name, c.bytes);
    // The verdict leaves the capped run as the return value, 0 for a refusal, and the answer is
    // printed to stderr, so a failing case shows what came back instead.
    auto run = run_capped([&] {
      Reply reply = call("thumb_get", thumb_args(src() / c.name, 256));
      // Only these two wordings count as a refusal by size. Another error, such as one about
      // damaged data, fails the case, because it would mean that the decoder had already begun.
      const bool refused = reply.is_error() && (reply.error.find("cannot hold") != std::string::npos ||
                                                reply.error.find("exceeds the memory limit") != std::string::npos);
      if (!refused) std::fprintf(stderr, "answer: %s\n", reply.is_error() ? reply.error.c_str() : "a thumbnail");
      return refused ? 0 : 1;
    });
    EXPECT_TRUE(run.passed()) << run.describe();
  }
  // A real progressive picture still decodes, at its reduced scale too.
  write_file(src() / "progressive.jpg", make_jpeg(800, 600, false, 90, TJFLAG_PROGRESSIVE));
  Reply reply = call("thumb_get", thumb_args(src() / "progressive.jpg", 100));
  ASSERT_FALSE(reply.is_error()) << reply.error;
  EXPECT_EQ(reply.value["w"], 800);
}

TEST_F(ThumbsTest, FormatsKindsAndTheDirectCase) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t max_dim;
    // A null here means the reply's src is null too: the picture needs no thumbnail and the file
    // itself can be shown.
    Json src_ext;  // null: direct
    uint32_t w, h;
  };
  // The third and fourth numbers are bit depth and PNG colour type: 8 and 6 is RGBA with 4 bytes a
  // pixel, 16 and 2 is RGB with 6. Every alpha byte is 255, yet this picture is expected to give a
  // png, unlike the fully covered bitmap below, which gives a jpg.
  PngSpec rgba{300, 10, 8, 6, std::string(300 * 10 * 4, char(255))};
  PngSpec rgb16{300, 10, 16, 2, std::string(300 * 10 * 6, char(7))};
  PngSpec small{200, 100, 8, 2, std::string(200 * 100 * 3, char(3))};
  // Two rows mark borders. "edge.png" is 200 wide with a bound of 200, so the bound itself still
  // counts as fitting. "dot.jfif" carries orientation 6 but is expected as direct and 40 × 20:
  // under that extension the orientation is not applied.
  const std::vector<Case> cases = {
      {"direct.png", make_png(small), 256, nullptr, 200, 100},
      {"edge.png", make_png(small), 200, nullptr, 200, 100},
      {"opaque-rgba.png", make_png(rgba), 256, "png", 300, 10},
      {"wide.png", make_png(rgb16), 256, "jpg", 300, 10},
      {"anim.gif", make_gif(300, 20, 0, 0, 300, 20, -1, false, 2), 64, "png", 300, 20},
      {"photo.webp", make_webp(300, 30, false), 64, "jpg", 300, 30},
      {"dot.jfif", jpeg_with_segments(make_jpeg(40, 20), app1_exif(make_tiff(true, 6, nullptr))), 256, nullptr, 40, 20},
      // RLE bitmaps decode with alpha; one whose runs cover every pixel is opaque.
      {"covered.bmp", rle8_rows(300, 10, true), 64, "jpg", 300, 10},
      {"gaps.bmp", rle8_rows(300, 10, false), 64, "png", 300, 10},
  };
  for (const Case& c : cases) {
    write_file(src() / c.name, c.bytes);
    Reply reply = call("thumb_get", thumb_args(src() / c.name, c.max_dim));
    ASSERT_FALSE(reply.is_error()) << c.name << ": " << reply.error;
    EXPECT_EQ(reply.value["w"], c.w) << c.name;
    EXPECT_EQ(reply.value["h"], c.h) << c.name;
    if (c.src_ext.is_null()) {
      EXPECT_TRUE(reply.value["src"].is_null()) << c.name;
    } else {
      EXPECT_TRUE(reply.value["src"].get<std::string>().ends_with("." + c.src_ext.get<std::string>())) << c.name;
    }
  }
  const std::string stem = thumb_cache_key(key_text((src() / "direct.png").string()) + "|1|2|256");
  // A direct answer is cached as well, as a meta file with the word "direct" in place of an
  // extension.
  EXPECT_EQ(read_file(cache() / ("i" + stem + ".meta")), "direct 200 100");

  // maxDim 0: every picture becomes 1 × 1.
  Reply tiny = call("thumb_get", thumb_args(src() / "direct.png", 0));
  // The same file was direct with a bound of 256; maxDim belongs to the key, so that entry does
  // not answer this call.
  const imaging::Image one = decode_any(tiny.value["src"].get<std::string>());
  EXPECT_EQ(one.width * one.height, 1u);
}

TEST_F(ThumbsTest, TheExtensionChoosesTheDecoder) {
  // Valid PNG bytes under a .jpg name: 2 × 2 pixels of 3 bytes are the 12 data bytes. The call
  // must fail in the jpeg decoder, which the search for "jpeg" in the message confirms.
  write_file(src() / "png-named.jpg", make_png({2, 2, 8, 2, std::string(12, 'a')}));
  write_file(src() / "noext", make_png({2, 2, 8, 2, std::string(12, 'a')}));
  write_file(src() / "pic.tiff", "II*\0");
  Reply wrong = call("thumb_get", thumb_args(src() / "png-named.jpg", 256));
  EXPECT_TRUE(wrong.is_error());
  EXPECT_NE(wrong.error.find("jpeg"), std::string::npos) << wrong.error;
  EXPECT_EQ(call("thumb_get", thumb_args(src() / "noext", 256)).error, "The image format could not be determined");
  EXPECT_EQ(call("thumb_get", thumb_args(src() / "pic.tiff", 256)).error,
            "The file extension `.tiff` was not recognized as an image format");
  EXPECT_EQ(call("thumb_get", thumb_args(src() / "missing.png", 256)).error,
            "No such file or directory (os error 2)");
  // A fractional mtime is refused while the arguments are read, so it does not matter that "a.png"
  // was never written.
  EXPECT_EQ(call("thumb_get", {{"path", "a.png"}, {"mtime", 1.5}, {"size", 1}, {"maxDim", 1}}).error,
            "invalid args `mtime` for command `thumb_get`: invalid type: floating point `1.5`, expected i64");
}

TEST_F(ThumbsTest, HitsAreAnsweredFromTheCacheAcrossARestart) {
  const fs::path photo = src() / "Big.png";
  write_file(photo, make_png({600, 20, 8, 2, std::string(600 * 20 * 3, char(40))}));
  // The negative mtime checks that times before 1970 are kept with their sign in the key, as the
  // "-5" in the stem below shows.
  Reply first = call("thumb_get", thumb_args(photo, 100, -5, 9));
  ASSERT_FALSE(first.is_error()) << first.error;
  const std::string stem = thumb_cache_key(key_text(photo.string()) + "|-5|9|100");
  const fs::path image = cache() / ("i" + stem + ".jpg");
  ASSERT_TRUE(fs::exists(image));
  // Gives the thumbnail a very old time, so that the renewal by the later hit can be seen without
  // waiting.
  set_mtime(image, 1000);

  // A new module instance (as after a restart) with the source gone: the
  // answer comes from the cache, and the hit renews the file's age.
  fs::remove(photo);
  // The new caller registers the commands afresh, and with the source removed only the files in
  // the cache folder can supply the answer.
  BodyCaller restarted(register_thumbs);
  Reply again = restarted.call("thumb_get", thumb_args(photo, 100, -5, 9));
  EXPECT_EQ(again.value, first.value);
  struct stat st {};
  ::stat(image.c_str(), &st);
  EXPECT_GT(st.st_mtime, 1000);

  // A meta file whose picture went away makes a new thumbnail.
  fs::remove(image);
  // The source was deleted above and has to return, because the meta file alone is not a hit and
  // the thumbnail must be made again.
  write_file(photo, make_png({600, 20, 8, 2, std::string(600 * 20 * 3, char(40))}));
  EXPECT_EQ(call("thumb_get", thumb_args(photo, 100, -5, 9)).value, first.value);
  EXPECT_TRUE(fs::exists(image));

  // "png 0 0" with its picture is a hit; "direct 0 7" is not.
  write_file(cache() / ("i" + stem + ".meta"), "png 0 0");
  // The one byte "x" is no PNG. The hit needs only that the file exists and does not decode it, so
  // the width 0 comes straight from the meta file.
  write_file(cache() / ("i" + stem + ".png"), "x");
  EXPECT_EQ(call("thumb_get", thumb_args(photo, 100, -5, 9)).value["w"], 0);
  // A direct entry with a zero side is rejected, and the picture is measured again, giving 600.
  write_file(cache() / ("i" + stem + ".meta"), "direct 0 7");
  EXPECT_EQ(call("thumb_get", thumb_args(photo, 100, -5, 9)).value["w"], 600);
}

TEST_F(ThumbsTest, NamesThatDifferOnlyInCaseHaveThumbnailsOfTheirOwn) {
  // Same size, same time: only the exact name tells the two files apart.
  write_file(src() / "a.png", make_png({600, 20, 8, 2, std::string(600 * 20 * 3, char(30))}));
  write_file(src() / "A.png", make_png({600, 20, 8, 2, std::string(600 * 20 * 3, char(220))}));
  // Both calls pass the same mtime 7 and size 3600, so the path is the only difference in the key.
  // If case were folded, the second call would return the first thumbnail, with red near 30
  // instead of 220. An empty image yields -1, which fails the comparison instead of reading past
  // the buffer.
  auto first_red = [&](const char* name) {
    Reply reply = call("thumb_get", thumb_args(src() / name, 100, 7, 3600));
    EXPECT_FALSE(reply.is_error()) << reply.error;
    const imaging::Image thumb = decode_any(reply.value["src"].get<std::string>());
    return thumb.pixels.empty() ? -1 : int(thumb.pixels[0]);
  };
  EXPECT_NEAR(first_red("a.png"), 30, 8);
  EXPECT_NEAR(first_red("A.png"), 220, 8);
}

TEST_F(ThumbsTest, PicturesOfThePageAreStoredAndFound) {
  // The payload is only the eight signature bytes of a PNG. They are stored as they come, so the
  // command does not try to decode the picture.
  Reply put = call("thumb_put", {{"key", "pdf:/a.pdf"}, {"dataUrl", "data:image/png;base64,iVBORw0KGgo="}, {"meta", "3"}});
  ASSERT_FALSE(put.is_error()) << put.error;
  const std::string stem = thumb_cache_key("pdf:/a.pdf");
  // Pictures sent by the page start with "f" and thumbnails of image files with "i", so the two
  // kinds cannot collide in the shared folder.
  EXPECT_EQ(put.value, (cache() / ("f" + stem + ".png")).string());
  EXPECT_EQ(read_file(cache() / ("f" + stem + ".png")), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(call("thumb_find", {{"key", "pdf:/a.pdf"}}).value,
            (Json{{"src", put.value}, {"meta", "3"}}));
  // A JPEG later, without meta: the PNG is still found, with the old meta.
  EXPECT_FALSE(call("thumb_put", {{"key", "pdf:/a.pdf"}, {"dataUrl", "data:image/jpeg;base64,/9j/"}}).is_error());
  // Both f files now exist under one stem, and the png is preferred to the jpg. A put without meta
  // leaves the earlier .txt as it was.
  EXPECT_EQ(call("thumb_find", {{"key", "pdf:/a.pdf"}}).value, (Json{{"src", put.value}, {"meta", "3"}}));
  EXPECT_TRUE(call("thumb_find", {{"key", "PDF:/a.pdf"}}).value.is_null());
  fs::remove(cache() / ("f" + stem + ".png"));
  fs::remove(cache() / ("f" + stem + ".txt"));
  EXPECT_EQ(call("thumb_find", {{"key", "pdf:/a.pdf"}}).value,
            (Json{{"src", (cache() / ("f" + stem + ".jpg")).string()}, {"meta", nullptr}}));

  // The part between "data:" and ";base64," must be exactly a supported type: capitals, a
  // parameter or an empty type are refused. The last two rows pass that test and fail in base64:
  // 11 characters are not a multiple of four, and symbol 45 is "-", at offset 4.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"image/png;base64,AAAA", "dataURL 형식이 아님"},
      {"data:image/png,AAAA", "dataURL 형식이 아님"},
      {"data:image/PNG;base64,AAAA", "지원하지 않는 썸네일 형식: image/PNG"},
      {"data:image/webp;base64,AAAA", "지원하지 않는 썸네일 형식: image/webp"},
      {"data:image/png;name=a;base64,AAAA", "지원하지 않는 썸네일 형식: image/png;name=a"},
      {"data:;base64,AAAA", "지원하지 않는 썸네일 형식: "},
      {"data:image/png;base64,iVBORw0KGgo", "Invalid input length."},
      {"data:image/png;base64,iVBO-w0K", "Invalid symbol 45, offset 4."},
  };
  for (const auto& [url, error] : refused) {
    EXPECT_EQ(call("thumb_put", {{"key", "k"}, {"dataUrl", url}}).error, error) << url;
  }
}

TEST_F(ThumbsTest, MeasureClearAndPruneOldestFirst) {
  EXPECT_EQ(call("thumb_cache_info").value, (Json{{"files", 0}, {"bytes", 0}}));
  EXPECT_EQ(call("thumb_cache_prune", {{"maxBytes", 0}}).value, 0);
  write_file(cache() / "a.png", std::string(10, 'p'));
  write_file(cache() / "a.meta", std::string(5, 'm'));
  write_file(cache() / "b.glb", std::string(100, 'g'));
  write_file(cache() / "c.JPG", std::string(1, 'j'));
  fs::create_directories(cache() / "sub");
  write_file(cache() / "sub" / "d.png", std::string(1000, 'd'));
  fs::create_symlink(cache() / "b.glb", cache() / "link.png");
  // The bytes are 10 + 5 + 100 + 1 = 116: the 1000 bytes in the subfolder and the link's target
  // add nothing. Four regular files lie in the folder but the count is 1, so count and bytes
  // follow different rules.
  EXPECT_EQ(call("thumb_cache_info").value, (Json{{"files", 1}, {"bytes", 116}}));
  // Clearing reports the same 116 bytes, yet it also takes away the subfolder and the link, as the
  // empty folder shows.
  EXPECT_EQ(call("thumb_cache_clear").value, 116);
  EXPECT_TRUE(fs::is_directory(cache()));
  EXPECT_TRUE(fs::is_empty(cache()));

  // Twelve files of 100 bytes, files 2–5 the oldest: a budget of 1000 aims
  // at 875, so those four go.
  for (int k = 0; k < 12; ++k) {
    const fs::path file = cache() / ("f" + std::to_string(k) + ".png");
    write_file(file, std::string(100, 'x'));
    // Files 2 to 5 get times 1000002 to 1000005 and the others 1000100 + k, so age disagrees with
    // both name order and creation order.
    set_mtime(file, 1000000 + (k >= 2 && k <= 5 ? k : 100 + k));
  }
  // The total is 1200, and a total equal to the budget is not over it, so nothing is removed.
  EXPECT_EQ(call("thumb_cache_prune", {{"maxBytes", 1200}}).value, 0);
  // Once over the budget, pruning goes on to 7/8 of it, not just below it: 1200, 1100, 1000, 900,
  // 800, where 800 is the first value within 875. The return value is the bytes freed.
  EXPECT_EQ(call("thumb_cache_prune", {{"maxBytes", 1000}}).value, 400);
  for (int k : {5, 4, 3, 2}) EXPECT_FALSE(fs::exists(cache() / ("f" + std::to_string(k) + ".png"))) << k;
  for (int k : {0, 1, 6, 7, 11}) EXPECT_TRUE(fs::exists(cache() / ("f" + std::to_string(k) + ".png"))) << k;
  // Eight files of 100 bytes remain and a single one exceeds the budget of 7, so all 800 bytes go.
  EXPECT_EQ(call("thumb_cache_prune", {{"maxBytes", 7}}).value, 800);
  EXPECT_TRUE(fs::is_empty(cache()));

  // The folder comes back when deleted behind the application's back.
  fs::remove_all(cache());
  // Measuring a missing folder is not an error: it answers zero and creates the folder again.
  EXPECT_EQ(call("thumb_cache_info").value, (Json{{"files", 0}, {"bytes", 0}}));
  EXPECT_TRUE(fs::is_directory(cache()));
}

}  // namespace
}  // namespace bm::test
