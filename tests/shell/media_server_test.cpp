// The window's media server: each file a page asked for under an id of its
// own, ranges answered 206, and nothing else (other ids, other paths, other
// hosts or origins) answered at all.
#include "shell/media_server.h"
#include "shell/pages.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <regex>

namespace bm {
namespace {

// The one origin the server is told of: requests from it are answered and other origins are
// refused.
constexpr const char* kOrigin = "bmapp://localhost";

struct Address {
  int port = 0;
  std::string target;  // "/media/<id>/<name>"
};

// Takes an address apart and at the same time checks its form: the loopback number, an id of 64
// lowercase hex digits and one name without a slash. On a mismatch the port stays 0.
Address split(const std::string& address) {
  std::smatch m;
  EXPECT_TRUE(std::regex_match(address, m, std::regex(R"(http://127\.0\.0\.1:(\d+)(/media/[0-9a-f]{64}/[^/]+))")))
      << address;
  return m.empty() ? Address{} : Address{std::stoi(m[1]), m[2]};
}

std::string write_file(const std::string& name, const std::string& bytes) {
  std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

httplib::Result get(const Address& at, const std::string& target, httplib::Headers headers = {}) {
  httplib::Client client("127.0.0.1", at.port);
  return client.Get(target, headers);
}

TEST(MediaServer, AnswersTheFileItsAddressNamesWithRanges) {
  MediaServer server(kOrigin);
  std::string error;
  std::string clip = write_file("clip one.webm", "0123456789");
  Address at = split(server.address_for(clip, error));
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_NE(at.target.find("/clip%20one.webm"), std::string::npos);

  auto whole = get(at, at.target);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "0123456789");
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/webm");
  EXPECT_EQ(whole->get_header_value("Content-Security-Policy"), local_file_policy());

  // A request from the page's own origin must get that origin back, or the browser would keep the
  // answer from the page.
  auto part = get(at, at.target, {{"Range", "bytes=2-4"}, {"Origin", kOrigin}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "234");
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 2-4/10");
  EXPECT_EQ(part->get_header_value("Access-Control-Allow-Origin"), kOrigin);

  // The same file keeps its address; another file gets another id.
  EXPECT_EQ(server.address_for(clip, error), "http://127.0.0.1:" + std::to_string(at.port) + at.target);
  Address other = split(server.address_for(write_file("b.mp4", "x"), error));
  // "/media/" is 7 characters and the id 64, so the first 71 compare the ids and leave out the
  // names, which differ anyway.
  EXPECT_NE(other.target.substr(0, 71), at.target.substr(0, 71));
}

TEST(MediaServer, RefusesWhatNoPageAskedFor) {
  MediaServer server(kOrigin);
  std::string error;
  std::string secret = write_file("secret.txt", "do not tell");
  Address at = split(server.address_for(write_file("a.ogg", "sound"), error));
  // Skips the 7 characters of "/media/" and takes the 64 of the id.
  std::string id = at.target.substr(7, 64);
  // Right in form but never handed out, so only a lookup can refuse it.
  std::string other_id(64, 'a');

  struct Case {
    std::string target;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"/media/" + other_id + "/a.ogg", {}, 404},
      {"/media/" + id.substr(0, 63) + "/a.ogg", {}, 404},
      {"/__bm/file?path=" + secret, {}, 404},
      {"/media/" + id + "/../../" + secret, {}, 404},
      {at.target, {{"Origin", "http://evil.example"}}, 403},
      {at.target, {{"Origin", "null"}}, 403},
      {at.target, {{"Host", "rebound.example:" + std::to_string(at.port)}}, 403},
  };
  // An unknown id or path is a 404. A real address with a foreign Origin or Host is a 403, so
  // knowing the id is not enough. The body is searched too, since a refusal must not carry the
  // file's text.
  for (const auto& c : cases) {
    auto r = get(at, c.target, c.headers);
    ASSERT_TRUE(r) << c.target;
    EXPECT_EQ(r->status, c.status) << c.target;
    EXPECT_EQ(r->body.find("do not tell"), std::string::npos) << c.target;
  }
}

TEST(MediaServer, SendsOtherTypesAsBytesAndRefusesFolders) {
  MediaServer server(kOrigin);
  std::string error;
  Address at = split(server.address_for(write_file("page.html", "<script>alert(1)</script>"), error));
  auto r = get(at, at.target);
  ASSERT_TRUE(r);
  // The type of an HTML file is withheld, and nosniff stops the browser from working it out from
  // the content, so the script in it does not run as a page.
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");

  EXPECT_EQ(server.address_for(::testing::TempDir(), error), "");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(server.address_for(::testing::TempDir() + "/missing.webm", error), "");
  // The NUL is one of the 13 characters; cut off there, the path would be a different one.
  EXPECT_EQ(server.address_for(std::string("/tmp/a\0b.webm", 13), error), "");
}

TEST(MediaServer, TheOldestFileGivesUpItsAddressBeyondTheLimit) {
  MediaServer server(kOrigin);
  std::string error;
  std::string first = write_file("first.wav", "one");
  Address at = split(server.address_for(first, error));
  // Together with the first file this is one more than the limit. The names differ because a file
  // asked for again keeps its address and would take no new place.
  for (size_t i = 0; i < MediaServer::kMaxFiles; ++i) {
    server.address_for(write_file("n" + std::to_string(i) + ".wav", "x"), error);
  }
  auto r = get(at, at.target);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

}  // namespace
}  // namespace bm
