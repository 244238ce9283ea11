// Previews stored in documents (PSD, PSB, .blend) and pictures of web
// shortcuts fetched from a stand-in site on 127.0.0.1.
#include <sys/stat.h>

#include "formats/blend_fixture.h"
#include "formats/psd_fixture.h"
#include "imaging/decode.h"
#include "support/child_process.h"
#include "support/stand_in_server.h"
#include "thumbs/image_fixtures.h"
#include "thumbs/thumbs_cache.h"
#include "thumbs/thumbs_fixture.h"
#include "thumbs/thumbs_url.h"

namespace bm::test {
namespace {

namespace fs = std::filesystem;

// --- PSD ---

Json preview_args(const fs::path& path) { return {{"path", path.string()}, {"mtime", 7}, {"size", 8}}; }

// The mtime 7 and size 8 come from the arguments, not from the file, so each key in this test can
// be worked out beforehand and ends in "|7|8".
TEST_F(ThumbsTest, PsdPreviewsAreCopiedAndRemembered) {
  const std::string jpeg = make_jpeg(16, 12);
  // The picture is 16 by 12 and the document 640 by 480, so the sizes in the reply can only have
  // come from the document's header.
  write_file(src() / "Art.PSD", make_psd(1, 640, 480, psd_block(1036, "", thumbnail_resource(1, jpeg))));
  Reply reply = call("psd_thumb", preview_args(src() / "Art.PSD"));
  const std::string stem = thumb_cache_key("psd|" + key_text((src() / "Art.PSD").string()) + "|7|8");
  const fs::path stored = cache() / ("p" + stem + ".jpg");
  EXPECT_EQ(reply.value, (Json{{"src", stored.string()}, {"w", 640}, {"h", 480}}));
  // The bytes are equal, so the embedded JPEG is copied as it is, with no decoding or new encoding
  // on the way.
  EXPECT_EQ(read_file(stored), jpeg);
  // The picture file can't tell the document's size, so width and height are kept beside it under
  // the same stem. With both files a later call can answer in full.
  EXPECT_EQ(read_file(cache() / ("p" + stem + ".meta")), "640 480");
  // The cached answer needs no document.
  fs::remove(src() / "Art.PSD");
  // Path, mtime and size are the same as before, so the key is too, and the reply has to match
  // although the document is gone.
  EXPECT_EQ(call("psd_thumb", preview_args(src() / "Art.PSD")).value, reply.value);

  // The large document format carries version 2 where plain PSD has 1. The width has to come
  // through as 30000, far from the 16 of the picture inside.
  write_file(src() / "big.psb", make_psd(2, 30000, 20000, psd_block(1036, "", thumbnail_resource(1, jpeg))));
  EXPECT_EQ(call("psd_thumb", preview_args(src() / "big.psb")).value["w"], 30000);

  // This is a sound document whose only resource is 1005, not the 1036 that holds the thumbnail.
  // The answer is null, and "none" is written so that the result is remembered too.
  write_file(src() / "plain.psd", make_psd(1, 5, 5, psd_block(1005, "", "resolution")));
  EXPECT_TRUE(call("psd_thumb", preview_args(src() / "plain.psd")).value.is_null());
  const std::string plain = thumb_cache_key("psd|" + key_text((src() / "plain.psd").string()) + "|7|8");
  EXPECT_EQ(read_file(cache() / ("p" + plain + ".meta")), "none");

  write_file(src() / "notes.psd", "just some text, not a document");
  EXPECT_TRUE(call("psd_thumb", preview_args(src() / "notes.psd")).value.is_null());
  const std::string notes = thumb_cache_key("psd|" + key_text((src() / "notes.psd").string()) + "|7|8");
  // Content that isn't a document also gives null but leaves no .meta, unlike plain.psd above. The
  // two kinds of null differ only in what stays in the cache.
  EXPECT_FALSE(fs::exists(cache() / ("p" + notes + ".meta")));

  // A name without a known extension: the content names the format.
  write_file(src() / "export", make_psd(1, 9, 7, psd_block(1036, "", thumbnail_resource(1, jpeg))));
  // The 7 is the header's height; the embedded picture is 12 high.
  EXPECT_EQ(call("psd_thumb", preview_args(src() / "export")).value["h"], 7);
}

// --- documents that are not regular files ---

// A FIFO and a link to /dev/zero under each document reader's names: every
// preview answers nothing at once, in a child with capped memory and time.
TEST_F(ThumbsTest, DocumentsThatAreNotRegularFilesAnswerNothing) {
  struct Case {
    const char* name;
    const char* command;
  } cases[] = {{"a.psd", "psd_thumb"}, {"a.clip", "psd_thumb"}, {"a.blend", "blend_thumb"}, {"a.skp", "skp_thumb"}};
  for (const auto& c : cases) {
    for (const bool fifo : {true, false}) {
      // The prefix goes in front so that the extension stays last and still leads to the reader
      // under test. Four names in two kinds make eight runs.
      const fs::path doc = src() / ((fifo ? "pipe-" : "zero-") + std::string(c.name));
      // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
      // Reading /dev/zero never reaches an end. A reader that only checks whether the path exists
      // would hang on the first and fill memory on the second.
      if (fifo) ASSERT_EQ(::mkfifo(doc.c_str(), 0600), 0);
      else fs::create_symlink("/dev/zero", doc);
      // The call runs in the child, so a hang or runaway allocation ends there and shows up as a
      // failed run instead of stopping the whole suite. The lambda gives 0 for a null answer and 1
      // for any other.
      CappedRun run = run_capped([&] { return call(c.command, preview_args(doc)).value.is_null() ? 0 : 1; }, 256,
                                 std::chrono::seconds(20));
      EXPECT_TRUE(run.passed()) << doc << ": " << run.describe();
    }
  }
}

// --- CLIP ---

TEST_F(ThumbsTest, ClipPreviewsAreCopiedWithTheCanvasSize) {
  const auto fixture = [](const std::string& name) { return read_file(fs::path(BM_CLIP_FIXTURES) / name); };
  write_file(src() / "Paint.CLIP", fixture("layers.clip"));
  // CLIP documents go through psd_thumb as well, so they share its "psd|" key prefix and "p" file
  // names. Only the extension differs, here .png.
  const std::string stem = thumb_cache_key("psd|" + key_text((src() / "Paint.CLIP").string()) + "|7|8");
  const fs::path stored = cache() / ("p" + stem + ".png");
  Reply reply = call("psd_thumb", preview_args(src() / "Paint.CLIP"));
  // The reply gives the canvas, 300 by 260, while the stored picture decoded below is just 3
  // pixels wide. Mixing up the two sizes would fail here.
  EXPECT_EQ(reply.value, (Json{{"src", stored.string()}, {"w", 300}, {"h", 260}}));
  const auto decoded = imaging::decode_png(read_file(stored));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded.value().image.width, 3u);
  EXPECT_EQ(read_file(cache() / ("p" + stem + ".meta")), "300 260");

  // A document without a preview is remembered as such; one that is not a
  // document at all is not remembered.
  write_file(src() / "bare.clip", fixture("modes.clip"));
  EXPECT_TRUE(call("psd_thumb", preview_args(src() / "bare.clip")).value.is_null());
  const std::string bare = thumb_cache_key("psd|" + key_text((src() / "bare.clip").string()) + "|7|8");
  EXPECT_EQ(read_file(cache() / ("p" + bare + ".meta")), "none");
  // One name is a good fixture cut to its first 5000 bytes, the other is never written. The key
  // needs no file, since it is built from the path and the passed numbers.
  for (const char* name : {"broken.clip", "missing.clip"}) {
    if (std::string(name) == "broken.clip") write_file(src() / name, fixture("layers.clip").substr(0, 5000));
    EXPECT_TRUE(call("psd_thumb", preview_args(src() / name)).value.is_null()) << name;
    const std::string key = thumb_cache_key("psd|" + key_text((src() / name).string()) + "|7|8");
    EXPECT_FALSE(fs::exists(cache() / ("p" + key + ".meta"))) << name;
  }
}

// --- .blend ---

TEST_F(ThumbsTest, BlendPreviewsInEveryForm) {
  const BlendForm& kPlain = kPlainBlend;
  const std::string plain = make_blend(kPlain, test_block(kPlain, 128, 128));
  // The same 128 by 128 picture in five wrappings: plain, two compressions, the long form and
  // big-endian byte order. All of them have to give the same pixels.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"plain.blend", plain},
      {"gzip.blend", gzip_compress(plain)},
      {"zstd.blend", zstd_compress(plain)},
      {"long.blend", make_blend(kLongBlend, test_block(kLongBlend, 128, 128))},
      {"big.blend", make_blend(kBigEndianBlend, test_block(kBigEndianBlend, 128, 128))},
  };
  for (const auto& [name, bytes] : files) {
    write_file(src() / name, bytes);
    // Unlike psd_thumb, this command gets only the path, so the file's own time and size go into
    // the key.
    Reply reply = call("blend_thumb", {{"path", (src() / name).string()}});
    ASSERT_TRUE(reply.value.is_string()) << name << ": " << reply.json_dump();
    auto png = imaging::decode_png(read_file(reply.value.get<std::string>()));
    ASSERT_TRUE(png) << name;
    EXPECT_EQ(png.value().image.width, 128u) << name;
    // Rows are stored bottom up and turned over for the PNG: picture row r is stored row 127 - r.
    // Row 0 therefore starts with 127 and row 127 with 0.
    EXPECT_EQ(png.value().image.row(0)[0], 127) << name << ": the last stored row is on top";
    EXPECT_EQ(png.value().image.row(127)[0], 0) << name;
  }

  // Each file fails in its own way: a preview placed after the ENDB block, where reading has
  // already stopped, a width of zero, a height of 4097, pixel data that falls short, and plain
  // text.
  const std::vector<std::pair<std::string, std::string>> without = {
      {"endb.blend", kPlain.header + blend_block(kPlain, "ENDB", "") + test_block(kPlain, 4, 4)},
      {"zero.blend", make_blend(kPlain, test_block(kPlain, 0, 4))},
      {"tall.blend", make_blend(kPlain, test_block(kPlain, 1, 4097))},
      {"short.blend", make_blend(kPlain, test_block(kPlain, 64, 64, 1))},
      {"text.blend", "this is not a blend file at all"},
  };
  for (const auto& [name, bytes] : without) {
    write_file(src() / name, bytes);
    EXPECT_TRUE(call("blend_thumb", {{"path", (src() / name).string()}}).value.is_null()) << name;
    // The key needs the real time and size, so stat has to come after the file is written.
    struct stat st {};
    ::stat((src() / name).c_str(), &st);
    const std::string stem = thumb_cache_key("blendthumb|" + key_text((src() / name).string()) + "|" +
                                             std::to_string(st.st_mtime) + "|" + std::to_string(st.st_size));
    // Even the text file is remembered as "none" here, while psd_thumb leaves nothing for content
    // it doesn't recognise.
    EXPECT_EQ(read_file(cache() / ("t" + stem + ".meta")), "none") << name;
  }
  EXPECT_TRUE(call("blend_thumb", {{"path", (src() / "missing.blend").string()}}).value.is_null());
  // Five pictures from the first loop and five "none" files from the second make 10. The missing
  // file adds nothing, and a stray temporary file or an extra .meta would break the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache()), fs::directory_iterator()), 10);
}

// --- web shortcuts ---

class UrlThumbTest : public ThumbsTest {
 protected:
  // The server is shared by the suite, so routes and recorded requests from an earlier test have
  // to be dropped before each one. The base fixture is set up first.
  void SetUp() override {
    ThumbsTest::SetUp();
    site().reset();
  }
  static StandInServer& site() { return suite_stand_in(); }

  // The URL line sits between a section header and another key, with CRLF endings, so the address
  // has to be picked out of its surroundings.
  fs::path shortcut(const std::string& name, const std::string& address) {
    write_file(src() / name, "[InternetShortcut]\r\nURL=" + address + "\r\nIconIndex=0\r\n");
    return src() / name;
  }
  // Finding no picture has to come back as null, not as an error, so an error reply fails the test
  // here. The mtime is part of the cache key.
  Json thumb(const fs::path& path, int64_t mtime = 3) {
    Reply reply = call("url_thumb", {{"path", path.string()}, {"mtime", mtime}});
    EXPECT_FALSE(reply.is_error()) << reply.error;
    return reply.value;
  }
};

TEST_F(UrlThumbTest, TheLinkPreviewImageIsFittedInto512) {
  // The page answers 404, yet its body is still searched. The picture has to come from the second
  // tag, whose path is resolved against the site and whose "&amp;" becomes "&".
  site().answer("/page", 404,
                "<html><head><meta property='og:image' content='/wrong.png'>"
                "<META property=\"og:image\" content=\"/img/a.jpg?x=1&amp;y=2\"></head></html>",
                "text/html");
  // The handler fills this in while the request is served, so it is read only after thumb() has
  // returned.
  std::string seen_query;
  const std::string photo = make_jpeg(1200, 630);
  site().route("/img/a.jpg", [&](const httplib::Request& request, httplib::Response& response) {
    seen_query = request.target.substr(request.target.find('?') + 1);
    response.set_content(photo, "image/jpeg");
  });
  const std::string address = site().base() + "/page";
  Json src = thumb(shortcut("site.url", address));
  // The key holds the address and the mtime but not the shortcut's path, so two shortcuts to one
  // address share a picture.
  const std::string stem = thumb_cache_key("url|" + key_text(address) + "|3");
  ASSERT_EQ(src, (cache() / ("u" + stem + ".jpg")).string());
  EXPECT_EQ(seen_query, "x=1&y=2");
  auto stored = imaging::decode_jpeg(read_file(src.get<std::string>()));
  EXPECT_EQ(stored.value().image.width, 512u);
  // The longer side goes from 1200 to 512, and 630 * 512 / 1200 = 268.8 rounds to 269.
  EXPECT_EQ(stored.value().image.height, 269u);
  // Taking the list also empties it, which the last check of this test relies on.
  auto seen = site().take_seen();
  EXPECT_EQ(seen.front().headers.find("User-Agent")->second, "Mozilla/5.0 (compatible; brindlemoss/1.0)");

  // A hit needs no network.
  EXPECT_EQ(thumb(shortcut("again.url", address)), src);
  EXPECT_TRUE(site().take_seen().empty());
}

TEST_F(UrlThumbTest, IconsThenTheSiteIconAndSmallBodiesSkipped) {
  PngSpec icon{32, 32, 8, 6, std::string(32 * 32 * 4, char(120))};
  site().answer("/", 200,
                "<link rel=\"apple-touch-icon-precomposed\" href=\"/pre.png\">"
                "<link rel=\"shortcut icon\" href=\"tiny.png\">",
                "text/html");
  // The body arrives with status 200 and an image type but has only 63 bytes, so it is passed over
  // and the next candidate is tried.
  site().answer("/tiny.png", 200, std::string(63, 'x'), "image/png");
  site().answer("/favicon.ico", 200, make_png(icon), "image/png");
  Json src = thumb(shortcut("home.url", site().base() + "/"));
  ASSERT_TRUE(src.is_string()) << src;
  EXPECT_TRUE(src.get<std::string>().ends_with(".png"));
  auto stored = imaging::decode_png(read_file(src.get<std::string>()));
  // The icon is 32 pixels wide, so small pictures are brought up to 512 as well. PNG is kept as
  // the format, and with it the alpha channel.
  EXPECT_EQ(stored.value().image.width, 512u);
  EXPECT_EQ(stored.value().image.format, imaging::PixelFormat::Rgba8);
  std::vector<std::string> paths;
  for (const auto& seen : site().take_seen()) paths.push_back(seen.path);
  // The order shows the search: the page, its icon link resolved to /tiny.png, then the site icon.
  // The precomposed link is never requested.
  EXPECT_EQ(paths, (std::vector<std::string>{"/", "/tiny.png", "/favicon.ico"}));

  // Nothing usable: null, and nothing remembered.
  site().reset();
  EXPECT_TRUE(thumb(shortcut("none.url", site().base() + "/nothing"), 4).is_null());
  EXPECT_EQ(site().take_seen().size(), 2u);
}

TEST(UrlShortcut, AddressLinesAndAttributes) {
  EXPECT_EQ(shortcut_address("[InternetShortcut]\nURL=https://a.example/x\n"), "https://a.example/x");
  // The key is matched in any case and needs no section header. Blanks around the address and the
  // carriage return are cut off.
  EXPECT_EQ(shortcut_address("uRl=  http://b.example \r\n"), "http://b.example");
  // A blank before the equals sign means the line doesn't count as an address line.
  EXPECT_FALSE(shortcut_address("URL = https://a.example/"));
  // The scheme has to be lower-case http or https, so neither line qualifies. The next case shows
  // that a refused line doesn't end the search.
  EXPECT_FALSE(shortcut_address("url=HTTPS://a.example/\nurl=ftp://c.example/"));
  EXPECT_EQ(shortcut_address("url=ftp://c.example/\nurl=https://d.example/"), "https://d.example/");

  // The name also matches at the end of a longer one, so data-content comes first and gives "x".
  EXPECT_EQ(html_attr_value("<meta data-content=\"x\" content='y'", "content"), "x");
  // Entities are replaced in turn, "&amp;" before "&lt;": "&amp;lt;" becomes "&lt;" and then "<".
  // A blank after the equals sign is accepted, but not one before it, as a later case shows.
  EXPECT_EQ(html_attr_value("<meta content= 'a&amp;lt;b&quot;'", "CONTENT"), "a<b\"");
  EXPECT_FALSE(html_attr_value("<meta content=bare", "content"));
  EXPECT_FALSE(html_attr_value("<meta content = 'spaced'", "content"));
  EXPECT_FALSE(html_attr_value("<meta content=\"open", "content"));
  // Rank decides, not place in the page: twitter:image goes ahead of twitter:image:src although it
  // stands second. Icons follow, and /favicon.ico closes the list as the last resort.
  EXPECT_EQ(preview_candidates("<meta name=\"twitter:image:src\" content=\"t.png\"><meta name=\"twitter:image\" "
                               "content=\"s.png\"><link rel=\"icon\" href=\"i.ico\">"),
            (std::vector<std::string>{"s.png", "t.png", "i.ico", "/favicon.ico"}));
}

}  // namespace
}  // namespace bm::test
