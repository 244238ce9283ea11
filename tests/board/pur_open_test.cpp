/*
 * Opens fixture boards through the command body and checks the reply, the pictures the state then
 * holds and the answers to picture paths. A successful open takes the state's next token and files
 * the pictures in boards under it, keyed by item id; answer_board_image finds them by the token
 * and id in the path until the board is closed. Boards built to exhaust the reader are opened in a
 * capped child process, so a runaway read fails one test instead of the whole run. The last two
 * tests use hand-built state and strokes, with no board file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "board/board_fixture.h"
#include "board/pur_board.h"
#include "board/pur_scheme.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, as an empty one matches everywhere and
// the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// The matrix of an item that is neither turned, scaled nor moved; it takes the place of ID in the
// expected rows.
const char* kIdentity = "[1.0,0.0,0.0,1.0,0.0,0.0]";

// The reply for full.pur, written out by hand from the board's rows.
std::string expected_full(uint32_t token) {
  // A stroke's bbox gives two corners, widened by half the stroke width. The first stroke has
  // points from 0 to 3 across and 0 to 2 down, control points included, so width 2 gives
  // [-1,-1,4,3]. A stroke without a path is treated as a point at the origin, so width 4 gives
  // [-2,-2,2,2].
  std::string items[] = {
      R"J({"id":10,"parent":-1,"z":1.0,"kind":"group","mat":[0.7071067811865476,0.7071067811865476,-0.7071067811865476,0.7071067811865476,100.5,-20.25],"background_color":"#ff336699","has_image":false})J",
      R"J({"id":11,"parent":10,"z":0.5,"kind":"image","mat":ID,"width":4,"height":2,"has_image":true})J",
      R"J({"id":12,"parent":10,"z":2.0,"kind":"image","mat":[2.0,0.0,0.0,2.0,30.0,40.0],"width":100,"height":50,"has_image":true,"crop":{"w":60.0,"h":40.0,"ox":10.0,"oy":5.0}})J",
      R"J({"id":13,"parent":10,"z":3.0,"kind":"note","mat":ID,"text":"<p>Hello, 보드</p>","background_color":"#ffffff80","text_color":"#ff000000","fixed_size":[120.0,80.5],"has_image":false})J",
      R"J({"id":20,"parent":-1,"z":4.0,"kind":"image","mat":[1.0,0.0,0.0,1.0,-5.0,7.0],"width":2,"height":2,"has_image":true,"linked":true,"source":"FIX/linked photo.PNG"})J",
      R"J({"id":21,"parent":-1,"z":5.0,"kind":"image","mat":ID,"width":8,"height":8,"has_image":false,"linked":true,"source":"/nowhere/layers.psd"})J",
      R"J({"id":22,"parent":-1,"z":6.0,"kind":"note","mat":ID,"text":"","has_image":false})J",
      R"J({"id":23,"parent":-1,"z":7.0,"kind":"drawing","mat":ID,"has_image":false,"strokes":[)J"
      R"J({"color":"rgba(255,0,0,1.000)","width":2.0,"d":"M0.000 0.000C1.000 1.000 2.000 2.000 3.000 0.000","bbox":[-1.0,-1.0,4.0,3.0]},)J"
      R"J({"color":"rgba(0,128,1,0.502)","width":4.0,"d":"","bbox":[-2.0,-2.0,2.0,2.0]},)J"
      R"J({"color":"rgba(0,0,255,1.000)","width":1.5,"d":"M0.000 0.000L10.000 0.000L5.000 5.000L6.000 6.000","bbox":[-0.75,-0.75,10.75,6.75]}]})J",
      R"J({"id":24,"parent":-1,"z":8.0,"kind":"bare","mat":ID,"has_image":false})J",
      R"J({"id":25,"parent":-1,"z":9.0,"kind":"image","mat":ID,"has_image":false,"crop":{"w":10.0,"h":20.0,"ox":3.0,"oy":4.0}})J",
  };
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "" : ",") + item;
  std::string out = R"J({"token":)J" + std::to_string(token) +
                    R"J(,"format_version":"PureRef 2.0","app_version":"2.0.3","items":[)J" + joined +
                    R"J(],"scene_rect":[-100.0,-50.0,400.0,300.5]})J";
  // ID goes first, so a fixture folder whose path happens to contain those letters is left alone.
  // The lower-case "id" keys do not match.
  return replace_all(replace_all(out, "ID", kIdentity), "FIX", BM_BOARD_FIXTURES);
}

uint32_t token_of(const Reply& r) { return r.value.at("token").get<uint32_t>(); }

// The replies are compared as text, so key order and number formatting count too: 1.0 must not
// turn into 1. The counter is set to 41 to show that the token comes from the state.
TEST(OpenPur, FullBoardAnswersItsRecordExactly) {
  BoardModule m;
  m.state->next_token = 41;
  Reply r = m.open(board_path("full.pur"));
  ASSERT_FALSE(r.is_error()) << r.error;
  EXPECT_EQ(r.json_dump(), expected_full(41));
  // The embedded, the linked and the cropped pictures are held; nothing else.
  const BoardImages& held = m.state->boards.at(41);
  // Items 11, 12 and 20. Item 21 links to a missing file and image item 25 has no picture, so both
  // are in the reply but not among the held pictures.
  EXPECT_EQ(held.size(), 3u);
  EXPECT_EQ(held.at(11).mime, "image/png");
  EXPECT_EQ(held.at(12).mime, "image/jpeg");
  EXPECT_EQ(*held.at(12).bytes, std::string("\xff\xd8\xff\xd9"));
  EXPECT_EQ(*held.at(20).bytes, read_bytes(board_path("linked photo.PNG")));
}

// The scene_rect key is left out altogether, not sent as null. A fresh state hands out token 0, so
// 0 is a valid token and no sign of failure.
TEST(OpenPur, BoardWithoutSceneOrItemsHasNoSceneRect) {
  BoardModule m;
  Reply r = m.open(board_path("empty.pur"));
  ASSERT_FALSE(r.is_error()) << r.error;
  EXPECT_EQ(r.json_dump(), R"J({"token":0,"format_version":"PureRef 2.0","app_version":"2.0.3","items":[]})J");
}

// A FIFO with no writer, a 2 GiB file and a missing file, each named as a
// linked picture: the board opens at once with none of them read.
TEST(OpenPur, UnreadableLinkedPicturesAreLeftOutPromptly) {
  // Declared before the future, whose destructor waits for the thread, so the module outlives the
  // open that uses it.
  BoardModule m;
  auto opened = std::async(std::launch::async, [&] { return m.open(board_path("hostile_links.pur")); });
  // Only a guard against a hang; a FIFO opened without O_NONBLOCK never returns.
  ASSERT_EQ(opened.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  Reply r = opened.get();
  ASSERT_FALSE(r.is_error()) << r.error;
  const auto& items = r.value.at("items");
  ASSERT_EQ(items.size(), 3u);
  for (const auto& item : items) {
    EXPECT_EQ(item.at("has_image"), false) << item.dump();
    EXPECT_EQ(item.at("linked"), true);
  }
  // The board is registered even with no picture to hold; at() would throw if its token were
  // absent.
  EXPECT_TRUE(m.state->boards.at(0).empty());
}

// Boards built to exhaust the reader, each opened in a child whose memory
// and time are capped: one picture shown by 20,000 items is held once, a
// 200 MiB linked file shown by 40 items is read once, and tables that are
// views (over a query without end) are refused, never run.
TEST(OpenPur, HostileBoardsOpenWithinBoundsOrAreRefused) {
  // The cap leaves room for one copy of the picture but not for one per item: 40 items with 200
  // MiB each would need 8000 MiB against 640.
  struct Case {
    const char* board;
    size_t extra_mib;
    std::string error;  // empty: the board opens
  } cases[] = {
      {"shared_picture.pur", 512, ""},
      {"shared_link.pur", 640, ""},
      {"views.pur", 256, "sqlite error: access to view \"images\" prohibited"},
  };
  for (const auto& c : cases) {
    CappedRun run = run_capped(
        [&] {
          // Built inside the child, so what the open allocates counts against the child's cap.
          // Each way to fail returns its own number, which tells them apart in the run's
          // description.
          BoardModule m;
          Reply r = m.open(board_path(c.board));
          if (!c.error.empty()) return r.is_error() && r.error == c.error ? 0 : 1;
          if (r.is_error()) return 2;
          const BoardImages& held = m.state->boards.at(token_of(r));
          // Every item's picture is the same bytes, not a copy of them.
          const SharedBytes& first = held.begin()->second.bytes;
          // Compares addresses, not contents: equal bytes in separate buffers would be the very
          // copies this test rules out.
          for (const auto& [id, image] : held) {
            if (image.bytes.get() != first.get()) return 3;
          }
          return held.size() == r.value.at("items").size() ? 0 : 4;
        },
        c.extra_mib, std::chrono::seconds(60));
    EXPECT_TRUE(run.passed()) << c.board << ": " << run.describe();
  }
}

// One module serves all the cases, so the checks at the end show that none of the failed opens
// used up a token or left a board behind.
TEST(OpenPur, FailuresAnswerTheirTextAndTakeNoToken) {
  BoardModule m;
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {board_path("absent.pur"), "io error: No such file or directory (os error 2)"},
      {BM_BOARD_FIXTURES, "io error: Is a directory (os error 21)"},
      {board_path("v1.pur"),
       "not a PureRef 2.x file: SQLite payload marker not found (v1.x QDataStream format?)"},
      {board_path("no_groups.pur"), "sqlite error: no such table: items_groups"},
  };
  for (const auto& c : cases) EXPECT_EQ(m.open(c.path).error, c.error) << c.path;
  EXPECT_EQ(m.state->next_token, 0u);
  EXPECT_TRUE(m.state->boards.empty());
}

// The same file is opened twice to get two tokens over equal pictures, which lets the end of the
// test show that closing one board does not touch the other.
TEST(PurScheme, ServesHeldPicturesAndNothingElse) {
  BoardModule m;
  uint32_t first = token_of(m.open(board_path("two_images.pur")));
  uint32_t second = token_of(m.open(board_path("two_images.pur")));
  ASSERT_NE(first, second);
  // A copy, since the held bytes belong to the board and the board is closed further down.
  std::string blue = *m.state->boards.at(first).at(7).bytes;
  std::string t = std::to_string(first);

  BoardImageAnswer png = answer_board_image(*m.state, "/" + t + "/7");
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.content_type, "image/png");
  EXPECT_EQ(png.body, blue);
  // The whole list is compared, so a new or reordered header fails here. An SVG gets the same
  // three and a fourth that sandboxes it, because an SVG can carry script.
  EXPECT_EQ(png.headers, (std::vector<std::pair<std::string, std::string>>{
                             {"Cache-Control", "no-store"},
                             {"Access-Control-Allow-Origin", "*"},
                             {"X-Content-Type-Options", "nosniff"}}));
  BoardImageAnswer svg = answer_board_image(*m.state, "/" + t + "/8");
  EXPECT_EQ(svg.content_type, "image/svg+xml");
  ASSERT_EQ(svg.headers.size(), 4u);
  EXPECT_EQ(svg.headers[3].first, "Content-Security-Policy");
  EXPECT_NE(svg.headers[3].second.find("sandbox"), std::string::npos);

  // T stands for the first board's token. Extra slashes at either end are dropped, and one plus
  // sign is accepted before either number. "/T/-7" is well formed but names no held item, while
  // "7x", " 7", "++7" and "1e0" are not whole numbers and are refused instead of being read up to
  // the first bad character. Values too large for their type are refused as well.
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/T/7", 200},      {"//T/7//", 200},    {"T/+7", 200},        {"/+T/7", 200},
      {"/T/8", 200},      {"/T/9", 404},       {"/T/-7", 404},       {"/T", 404},
      {"/T/", 404},       {"/", 404},          {"", 404},            {"/T/7/x", 404},
      {"/-T/7", 404},     {"/4294967296/7", 404}, {"/T/7x", 404},    {"/T/ 7", 404},
      {"/T/++7", 404},    {"/T/+-7", 404},     {"/x/7", 404},        {"/T/99999999999999999999", 404},
      {"/T/%37", 404},    {"/1e0/7", 404},
  };
  for (const auto& c : cases) {
    std::string path = replace_all(c.path, "T", t);
    EXPECT_EQ(answer_board_image(*m.state, path).status, c.status) << path;
  }
  // Closing one board leaves the other's pictures served.
  EXPECT_EQ(m.close(first).json_dump(), "null");
  EXPECT_EQ(answer_board_image(*m.state, "/" + t + "/7").status, 404);
  EXPECT_EQ(answer_board_image(*m.state, "/" + std::to_string(second) + "/7").status, 200);
  EXPECT_EQ(m.close(first).json_dump(), "null");  // closing twice is no error
  EXPECT_EQ(m.close(12345).json_dump(), "null");
}

// Item ids are signed, so the sign is part of the key and -17 must not be found as 17.
TEST(PurScheme, MinusIdNamesANegativeItem) {
  PurState state;
  state.boards[3][-17] = BoardImage{"image/gif", std::make_shared<const std::string>("GIF89a")};
  EXPECT_EQ(answer_board_image(state, "/3/-17").status, 200);
  EXPECT_EQ(answer_board_image(state, "/3/17").status, 404);
  EXPECT_EQ(answer_board_image(state, "/3/-17").content_type, "image/gif");
}

// The third value of an element is its type: 0 moves, 1 draws a line, 2 starts a curve and 3
// carries the curve's further points. A curve needs two elements of type 3 behind it; here only
// one follows, so the type 2 element becomes a line and the leftover is skipped.
TEST(PurItems, StrokePathsAndExtents) {
  using purefile::PathElement;
  EXPECT_EQ(stroke_path_data({{0, 0, 0}, {10, 0, 1}}), "M0.000 0.000L10.000 0.000");
  // Curve data met on its own adds nothing; a curve-to without its data is a line.
  EXPECT_EQ(stroke_path_data({{1, 2, 3}, {-0.5, 2.25, 2}, {4, 4, 3}}), "L-0.500 2.250");
  purefile::PurStroke s;
  s.alpha = 128;
  s.red = 1;
  s.width = 4;
  // Alpha is written as a fraction of 255 with three decimals: 128 / 255 = 0.50196, so 0.502.
  EXPECT_EQ(stroke_json(s).dump(), R"J({"color":"rgba(1,0,0,0.502)","width":4.0,"d":"","bbox":[-2.0,-2.0,2.0,2.0]})J");
}

}  // namespace
}  // namespace bm::test
