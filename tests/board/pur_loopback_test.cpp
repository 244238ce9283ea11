// The real executable's loopback host: a board opened by command, its
// pictures fetched under /__bm/purimg/, and nothing after close_pur.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include "board/board_fixture.h"
#include "pur_reader.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

// The running child and the address it reported. Requests carry the token from at, so at must be
// filled before the first one.
struct Host {
  Child child;
  LoopbackAddress at;

  // No answer gives a null value, and a body that is not JSON gives a discarded one instead of an
  // exception, so callers test for "ok" before reading further.
  bm::Json post(const std::string& cmd, const bm::Json& args) {
    httplib::Client client("127.0.0.1", at.port);
    auto res = client.Post(("/__bm/invoke/" + cmd).c_str(), {{"X-BM-Token", at.token}}, args.dump(),
                           "application/json");
    return res ? bm::Json::parse(res->body, nullptr, false) : bm::Json();
  }
  httplib::Result get(const std::string& path) {
    httplib::Client client("127.0.0.1", at.port);
    client.set_url_encode(false);  // the path goes as written, as a browser sends it
    return client.Get(path.c_str(), {{"X-BM-Token", at.token}});
  }
};

// The PNG the board holds for its first image row.
std::string embedded_png() {
  // std::get throws if the board is refused or its first item is not an image, so a changed
  // fixture stops the test here.
  auto doc = purefile::read_pur(read_bytes(board_path("two_images.pur")));
  const auto& item = std::get<purefile::PurImageItem>(std::get<purefile::PurDocument>(doc).items[0].kind);
  return item.image->data;
}

TEST(PurLoopback, PicturesOfAnOpenBoardAreServedUntilItCloses) {
  std::string home = fresh_home(::testing::TempDir());
  // The address starts empty because it can only be read from the child once that runs.
  Host host{start_child(BM_EXECUTABLE, {"--loopback-host"}, home), {}};
  host.at = read_loopback_address(host.child);
  ASSERT_GT(host.at.port, 0);

  bm::Json opened = host.post("open_pur", {{"path", board_path("two_images.pur")}});
  ASSERT_TRUE(opened.contains("ok")) << opened.dump();
  // Kept as text because it is mostly pasted into paths; closing the board turns it back into a
  // number.
  std::string t = std::to_string(opened["ok"]["token"].get<uint32_t>());
  std::string base = "/__bm/purimg/" + t + "/";

  auto png = host.get(base + "7");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(png->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(png->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(png->body, embedded_png());
  auto svg = host.get(base + "8");
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_NE(svg->get_header_value("Content-Security-Policy").find("sandbox"), std::string::npos);

  // A query is ignored and a leading plus is accepted, so "7?t=1" and "+7" both reach item 7.
  // 4294967296 is 2^32, one more than a 32-bit token can hold, and must not wrap round to token 0.
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {base + "7?t=1", 200}, {base + "+7", 200},         {base + "9", 404},    {base + "7/x", 404},
      {base + "-7", 404},    {"/__bm/purimg/" + t, 404}, {base, 404},          {"/__bm/purimg/x/7", 404},
      {"/__bm/purimg/4294967296/7", 404},
      // Used as sent: an escape is no digit and no separator.
      {base + "%37", 404}, {"/__bm/purimg/" + t + "%2F7", 404},
  };
  for (const auto& c : cases) {
    auto res = host.get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
  }

  // The same path answered 200 above, so the 404 that follows comes from the close alone.
  EXPECT_EQ(host.post("close_pur", {{"token", std::stoul(t)}}), bm::Json({{"ok", nullptr}}));
  auto closed = host.get(base + "7");
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 404);

  ::kill(host.child.pid, SIGTERM);
  // SIGTERM has to end in an orderly exit with status 0. The home is removed only after the child
  // is gone, as it may still use it until then.
  EXPECT_EQ(wait_exit(host.child.pid), 0);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace bm::test
