// Generation metadata as each kind of generator writes it: PNG text chunks,
// the Exif user comment of JPEG and WebP.
#include "support/child_process.h"
#include "thumbs/image_fixtures.h"
#include "thumbs/thumbs_aimeta.h"
#include "thumbs/thumbs_fixture.h"

namespace bm::test {
namespace {

namespace fs = std::filesystem;

// Adding a char to a std::string appends a real zero byte, so the key ends as PNG requires. A "\0"
// literal in its place would append nothing, since it stops at its first zero.
std::string text_chunk(const std::string& key, const std::string& text) {
  return png_chunk("tEXt", key + '\0' + text);
}
// The method byte sits between the key's zero and the zlib stream. PNG defines only method 0, so
// any other value makes a chunk the reader has to skip.
std::string ztxt_chunk(const std::string& key, const std::string& text, char method = 0) {
  return png_chunk("zTXt", key + '\0' + method + zlib_compress(text));
}
// After the key come the compression flag, method 0, the language "en" and an empty translated
// key, each of the last two closed by its own zero. Leaving out one zero would shift the start of
// the text.
std::string itxt_chunk(const std::string& key, const std::string& text, bool compressed) {
  return png_chunk("iTXt", key + '\0' + char(compressed ? 1 : 0) + '\0' + "en" + '\0' + '\0' +
                               (compressed ? zlib_compress(text) : text));
}
// The picture is a single RGB pixel. The chunks go in ahead of the pixel data in the order given,
// and the expected arrays rely on that order.
std::string png_with(std::vector<std::string> chunks) {
  return make_png({1, 1, 8, 2, "abc", "", "", std::move(chunks)});
}

Json entry(const std::string& key, const std::string& value) { return {{"key", key}, {"value", value}}; }

const std::string kParameters =
    "a cat in a hat\nNegative prompt: blurry\nSteps: 20, Sampler: Euler a, CFG scale: 7, Seed: 42, Size: 512x512";

class AiMetaTest : public ThumbsTest {
 protected:
  // Goes through the real call with a file on disk. The EXPECT does not stop the test, so after an
  // error the caller still compares whatever value the reply holds. A repeated name overwrites the
  // earlier file.
  Json read(const std::string& name, const std::string& bytes) {
    write_file(src() / name, bytes);
    Reply reply = call("read_ai_meta", {{"path", (src() / name).string()}});
    EXPECT_FALSE(reply.is_error()) << reply.error;
    return reply.value;
  }
};

TEST_F(AiMetaTest, PngTextChunksOfEachWriter) {
  // One writer keeps everything in tEXt "parameters"; a node-graph tool
  // writes "prompt" and "workflow"; others use iTXt and zTXt.
  EXPECT_EQ(read("a.png", png_with({text_chunk("parameters", kParameters)})),
            Json::array({entry("parameters", kParameters)}));
  EXPECT_EQ(read("b.png", png_with({text_chunk("prompt", "{\"3\":{}}"), text_chunk("workflow", "{\"nodes\":[]}")})),
            Json::array({entry("prompt", "{\"3\":{}}"), entry("workflow", "{\"nodes\":[]}")}));
  EXPECT_EQ(read("c.png", png_with({text_chunk("parameters", "p"), itxt_chunk("prompt", "고양이", false),
                                    ztxt_chunk("Comment", "{\"steps\":28}"), itxt_chunk("Description", "zipped", true)})),
            Json::array({entry("parameters", "p"), entry("prompt", "고양이"), entry("Comment", "{\"steps\":28}"),
                         entry("Description", "zipped")}));
  // Latin-1 bytes, empty texts and keys, a bad method, a corrupt stream.
  std::string broken = png_chunk("iTXt", std::string("k\0\1\0\0\0", 6) + "not zlib");
  // Only two of the six chunks give an entry. The single byte E9 is Latin-1 for é and must come
  // back as two UTF-8 bytes. The last chunk proves that a chunk which cannot be used is stepped
  // over without ending the walk.
  EXPECT_EQ(read("d.png", png_with({text_chunk("Software", "caf\xE9"), text_chunk("empty", ""), text_chunk("", "x"),
                                    ztxt_chunk("m1", "x", 1), broken, text_chunk("after", "still read")})),
            Json::array({entry("Software", "café"), entry("after", "still read")}));
  // A damaged chunk ends the walk; the entries before it stay.
  std::string damaged = png_with({text_chunk("first", "1")});
  // The closing IEND chunk has no data: 4 bytes of length, 4 of type and 4 of checksum make 12.
  const size_t iend = damaged.size() - 12;
  // The length field reads 0x7F000000, almost 2 GiB, with no such data behind it. The explicit
  // count of 8 keeps the zeros inside the literal.
  damaged.insert(iend, std::string("\x7F\0\0\0tEXt", 8));
  EXPECT_EQ(read("e.png", damaged), Json::array({entry("first", "1")}));
}

TEST_F(AiMetaTest, ExifUserCommentOfJpegAndWebp) {
  const std::u16string text = u"a cat, 고양이\nSteps: 20";
  const std::string utf8 = "a cat, 고양이\nSteps: 20";
  const std::string jpeg = make_jpeg(8, 8);
  // `little` sets the byte order of the TIFF block alone; the order of UTF-16 text is chosen
  // separately in user_comment_unicode.
  auto with_comment = [&](const std::string& comment, bool little = true) {
    return jpeg_with_segments(jpeg, app1_exif(make_tiff(little, 1, &comment)));
  };
  const std::string ascii = std::string("ASCII\0\0\0", 8) + utf8;
  // Every case must give the same text. The byte-order mark is dropped, as are trailing blanks and
  // the newline. In the last case the first Exif segment has only an orientation, so the search
  // has to go on to the next one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unicode big-endian (piexif)", with_comment(user_comment_unicode(text, true), false)},
      {"unicode little-endian", with_comment(user_comment_unicode(text, false))},
      {"unicode with a byte-order mark", with_comment(user_comment_unicode(u"\uFEFF" + text, true))},
      {"ascii", with_comment(std::string("ASCII\0\0\0", 8) + utf8 + "   \n\0")},
      {"undefined code", with_comment(std::string(8, '\0') + utf8)},
      {"second segment", jpeg_with_segments(jpeg, app1_exif(make_tiff(true, 6, nullptr)) +
                                                      app1_exif(make_tiff(true, 1, &ascii)))},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(read("p.jpg", bytes), Json::array({entry("parameters", utf8)})) << name;
  }
  // A comment of nothing but spaces yields no entry at all, not an entry with an empty value.
  EXPECT_EQ(read("blank.jpg", with_comment(std::string("ASCII\0\0\0", 8) + "    ")), Json::array());
  EXPECT_EQ(read("none.jpg", jpeg), Json::array());

  const std::string comment = user_comment_unicode(text, true);
  // Orientation 0 leaves that tag out, so the directory holds only the pointer to the Exif part.
  // The TIFF block is little-endian while its text is big-endian: one must not be taken from the
  // other.
  const std::string tiff = make_tiff(true, 0, &comment);
  const std::string exif_chunk = std::string("Exif\0\0", 6) + tiff;
  // The EXIF chunk of a WebP is accepted both with the JPEG-style "Exif" prefix, as here, and as a
  // bare TIFF block, as in b.webp.
  EXPECT_EQ(read("a.webp", make_webp(8, 8, false, &exif_chunk)),
            Json::array({entry("parameters", utf8)}));
  EXPECT_EQ(read("b.webp", make_webp(8, 8, true, &tiff)), Json::array({entry("parameters", utf8)}));
}

TEST_F(AiMetaTest, OtherFilesAndErrors) {
  EXPECT_EQ(read("x.gif", make_gif(2, 2, 0, 0, 2, 2, -1, false)), Json::array());
  EXPECT_EQ(read("x.txt", "parameters: hello"), Json::array());
  // A directory answers an empty list like a file of another kind; only the missing path below is
  // expected to give an error text.
  EXPECT_EQ(call("read_ai_meta", {{"path", src().string()}}).value, Json::array());
  // Above 64 MiB nothing is read.
  std::string big = png_with({text_chunk("parameters", "p")});
  write_file(src() / "big.png", big);
  // Growing the file pads it with zeros after a complete PNG. Its "parameters" chunk is still
  // intact at the front, so the empty answer can only come from the size.
  fs::resize_file(src() / "big.png", (65ull << 20));
  EXPECT_EQ(call("read_ai_meta", {{"path", (src() / "big.png").string()}}).value, Json::array());
  EXPECT_EQ(call("read_ai_meta", {{"path", (src() / "missing.png").string()}}).error,
            "파일 정보를 읽을 수 없습니다: No such file or directory (os error 2)");
}

// Many compressed chunks, each within the cap of one text, still answer no
// more than the cap of the whole answer; the walk runs in a child whose
// address space would not hold eight full texts.
TEST_F(AiMetaTest, AllTextsTogetherStayWithinOneCap) {
  // 17 MiB of one letter is more than the 16 MiB allowed for the whole answer, yet compresses to
  // very little. Eight of them would unpack to 136 MiB.
  const std::string chunk = ztxt_chunk("parameters", std::string(17u << 20, 'a'));
  write_file(src() / "many.png", png_with(std::vector<std::string>(8, chunk)));
  // The lambda reports through its return value, because an EXPECT failing in a child process
  // would not reach this one: 1 for an error reply, 2 for a wrong total.
  auto run = run_capped([&] {
    Reply reply = call("read_ai_meta", {{"path", (src() / "many.png").string()}});
    if (reply.is_error()) return 1;
    size_t total = 0;
    // get_ref reads the string in place; a copy would need another 16 MiB under the capped address
    // space.
    for (const auto& item : reply.value) total += item["value"].get_ref<const std::string&>().size();
    std::fprintf(stderr, "%zu entries, %zu bytes\n", reply.value.size(), total);
    // The first text is cut at exactly 16 MiB and uses up the allowance, so the other seven chunks
    // add no entries.
    return reply.value.size() == 1 && total == (16u << 20) ? 0 : 2;
  });
  EXPECT_TRUE(run.passed()) << run.describe();
}

TEST(AiMetaComment, CharacterCodes) {
  EXPECT_EQ(decode_user_comment("ASCII\0\0\0"), "");
  // The bytes after the JIS code are not valid UTF-8 and are expected to be read as Latin-1.
  EXPECT_EQ(decode_user_comment(std::string("JIS\0\0\0\0\0", 8) + "\xE9t\xE9"), "été");
  // U+1F408 needs two UTF-16 units, D83D and DC08, which must be joined into one character. No
  // byte-order mark is present, so the little-endian order has to be found from the comment
  // itself.
  EXPECT_EQ(decode_user_comment(user_comment_unicode(u"\U0001F408", false)), "🐈");
  EXPECT_EQ(decode_user_comment(std::string("UNICODE\0A\0\0\xD8", 12)), "A\xEF\xBF\xBD");  // lone surrogate
}

}  // namespace
}  // namespace bm::test
