// The theme gallery's index and style sheets from a stand-in server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/body_caller.h"
#include "support/stand_in_server.h"
#include "themegal/themegal.h"

namespace bm {
namespace {

using test::error_of;

test::StandInServer& gallery() { return test::suite_stand_in(); }

// Ends with a slash because file names are appended to it directly, for the base address and the
// routes alike.
const std::string kDir = "/themes/brindlemoss/";

class GalleryTest : public testing::Test {
 protected:
  // The server is shared by the whole program, so an earlier test's routes and recorded requests
  // are cleared here. The base is set again each time because the last test points it elsewhere.
  void SetUp() override {
    ::setenv("BM_THEME_GALLERY_BASE", (gallery().base() + kDir).c_str(), 1);
    gallery().reset();
  }
  Reply css(const std::string& file) { return caller_.call("theme_gallery_css", {{"file", file}}); }
  Reply index() { return caller_.call("theme_gallery_index"); }

  test::BodyCaller caller_{register_themegal};
};

// The body comes back as one JSON string with its quotes escaped, so text that is not JSON passes
// as well.
TEST_F(GalleryTest, IndexIsPassedOnUnread) {
  gallery().answer(kDir + "themes.json", 200, R"({"themes":[{"slug":"moss"}]})");
  EXPECT_EQ(index().json_dump(), R"("{\"themes\":[{\"slug\":\"moss\"}]}")");
  gallery().answer(kDir + "themes.json", 200, "not json at all", "text/plain");
  EXPECT_EQ(index().json_dump(), R"("not json at all")");
  // Two recorded requests show that the second call was not answered from a cache.
  auto seen = gallery().take_seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].headers.find("User-Agent")->second, "brindlemoss");
}

TEST_F(GalleryTest, StyleSheetIsFetchedByItsName) {
  gallery().answer(kDir + "moss-dark_2.css", 200, ":root { --bg: #123; }", "text/css");
  EXPECT_EQ(css("moss-dark_2.css").value, ":root { --bg: #123; }");
  gallery().answer(kDir + ".css", 200, "a{}", "text/css");
  EXPECT_EQ(css(".css").value, "a{}");  // four bytes: the shortest name
}

TEST_F(GalleryTest, BadNamesAreRefusedWithoutARequest) {
  // In turn: upper case, a space, a slash, a backslash, leading dots, non-ASCII letters, only
  // three bytes, 81 bytes, and a wrong ending.
  for (const std::string& file : {std::string("THEME.CSS"), std::string("a b.css"), std::string("a/b.css"),
                                  std::string("a\\b.css"), std::string("..a.css"), std::string("테마.css"),
                                  std::string(".cs"), std::string(77, 'a') + ".css", std::string("a.css.txt")}) {
    EXPECT_EQ(error_of(css(file)), "테마 파일 이름이 올바르지 않습니다") << file;
  }
  // 76 letters and the ending make 80 bytes, which is still accepted.
  EXPECT_TRUE(is_gallery_file_name(std::string(76, 'a') + ".css"));
  EXPECT_TRUE(gallery().take_seen().empty());
}

TEST_F(GalleryTest, MissingThemeAndServerErrorsGiveTheStatus) {
  EXPECT_EQ(error_of(css("gone.css")), "테마 갤러리를 읽지 못했습니다 (HTTP 404)");
  gallery().answer(kDir + "themes.json", 503, std::string(600'000, 'x'), "text/plain");
  EXPECT_EQ(error_of(index()), "테마 갤러리를 읽지 못했습니다 (HTTP 503)");
}

TEST_F(GalleryTest, SizeLimitIsExact) {
  gallery().answer(kDir + "big.css", 200, std::string(kGalleryTextLimit, 'a'), "text/css");
  EXPECT_EQ(css("big.css").value.get_ref<const std::string&>().size(), kGalleryTextLimit);
  gallery().answer(kDir + "big.css", 200, std::string(kGalleryTextLimit + 1, 'a'), "text/css");
  EXPECT_EQ(error_of(css("big.css")), "응답이 너무 큽니다");
  // Without an announced length the text read is measured.
  gallery().route(kDir + "chunked.css", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/css", [](size_t offset, httplib::DataSink& sink) {
      std::string block(65'536, 'b');
      if (offset < kGalleryTextLimit + 1) {
        // The last block is cut so that the body ends exactly one byte over the limit; the next
        // call finds offset at that total and ends the stream.
        sink.write(block.data(), std::min<size_t>(block.size(), kGalleryTextLimit + 1 - offset));
      } else {
        sink.done();
      }
      return true;
    });
  });
  EXPECT_EQ(error_of(css("chunked.css")), "응답이 너무 큽니다");
}

TEST_F(GalleryTest, TextIsDecodedByItsCharacterSet) {
  gallery().answer(kDir + "latin.css", 200, "/* caf\xE9 */", "text/css; charset=ISO-8859-1");
  EXPECT_EQ(css("latin.css").value, "/* café */");
  // With no character set named, 0xFF, which UTF-8 never uses, becomes U+FFFD and its neighbours
  // stay. The literal is split because "b" would otherwise be read as part of the hex escape.
  gallery().answer(kDir + "broken.css", 200, "a\xFF" "b", "text/css");
  EXPECT_EQ(css("broken.css").value, "a\xEF\xBF\xBD" "b");
}

TEST_F(GalleryTest, NoServerOrSlowServerCannotBeReached) {
  EXPECT_EQ(gallery_http_client().timeout(), std::chrono::seconds(10));
  // The handler sleeps 1200 ms, six times this timeout, so the call gives up first.
  gallery_http_client().set_timeout(std::chrono::milliseconds(200));
  gallery().route(kDir + "themes.json", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    response.set_content("{}", "application/json");
  });
  EXPECT_EQ(error_of(index()), "테마 갤러리에 연결할 수 없습니다");
  // The changed timeout would carry over to later calls, so it is put back; a failed EXPECT above
  // does not return, so this line is still reached.
  gallery_http_client().set_timeout(std::chrono::seconds(10));

  ::setenv("BM_THEME_GALLERY_BASE", "http://127.0.0.1:1/themes/brindlemoss/", 1);
  // Nothing is expected to listen on port 1, and a failed connection gives the same message as the
  // time-out.
  EXPECT_EQ(error_of(css("moss.css")), "테마 갤러리에 연결할 수 없습니다");
}

}  // namespace
}  // namespace bm
