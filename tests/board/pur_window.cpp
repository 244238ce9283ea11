// The window host under Xvfb: a page of its own shows pictures of a board
// opened through the board module, loads them through the purimg scheme
// (the handler the application registers), closes the board by command and
// finds them gone.
//   pur_window <board file> <picture id> <missing id>  (needs a display)
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "startup/board_scheme.h"
#include "board/pur_commands.h"
#include "board/pur_state.h"
#include "shell/gtk_host.h"
#include "shell/shell_core.h"
#include "support/window_page.h"
#include "support/fake_app.h"

namespace fs = std::filesystem;

namespace {

fs::path g_home;
std::string g_board;

// Loads each address as a picture and with fetch, closes the board, loads
// the first again, and reports everything to the test.
std::string page_script(uint32_t token) {
  std::string t = std::to_string(token);
  return R"JS(
const take = window.__bmTakeCommandKey;
const key = typeof take === 'function' ? take() : '';
const channel = window.webkit.messageHandlers.bm;
const send = (cmd, args) => channel.postMessage(JSON.stringify({ key, cmd, args })).then((r) => JSON.parse(r));
const base = 'purimg://localhost/)JS" + t + R"JS(/';

function picture(url) {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve({ loaded: true, width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => resolve({ loaded: false });
    img.src = url;
  });
}

async function fetched(url) {
  try {
    const r = await fetch(url);
    const bytes = new Uint8Array(await r.arrayBuffer());
    return { status: r.status, size: bytes.length, first: bytes[1] };
  } catch (e) {
    return { failed: String(e) };
  }
}

(async () => {
  const report = {};
  for (const path of ['7', '9', '7/x', '%37', '7%2F']) {
    report[path] = { picture: await picture(base + path), fetch: await fetched(base + path) };
  }
  report.closed = await send('close_pur', { token: )JS" + t + R"JS( });
  report.afterClose = { picture: await picture(base + '7?again'), fetch: await fetched(base + '7') };
  await send('report', report);
})();
)JS";
}

std::string page_policy() {
  return "default-src 'self'; script-src 'self'; img-src 'self' purimg:; connect-src 'self' purimg:";
}

TEST(PurWindow, BoardPicturesLoadThroughTheSchemeUntilClosed) {

  bm::Json report;
  bm::InvokeHandler handler = [&](bm::AppHandle& app, bm::Invocation inv) {
    bm::CommandContext ctx{app, "main"};
    if (inv.name == "close_pur") {
      inv.respond(bm::close_pur_body(ctx, bm::Args(inv.args)));
    } else if (inv.name == "report") {
      report = inv.args;
      inv.respond(bm::Reply::ok(nullptr));
      app.exit(0);
    } else {
      inv.respond(bm::Reply::fail("unknown"));
    }
  };

  // The board is opened before the window, into the state the core will hold.
  auto state = std::make_shared<bm::PurState>();
  bm::test::FakeApp opener;
  opener.states().manage(state);
  bm::CommandContext open_ctx{opener, "main"};
  bm::Reply opened = bm::open_pur_body(open_ctx, bm::Args(bm::Json{{"path", g_board}}));
  ASSERT_FALSE(opened.is_error()) << opened.error;
  uint32_t token = opened.value["token"].get<uint32_t>();

  bm::test::ScriptPage page("/page.js", page_script(token));
  bm::AppContext context = bm::test::window_test_context("board-window", page);

  bm::ShellCore core(context, handler);
  core.states().manage(state);
  core.add_scheme("purimg", bm::serve_board_images);
  ASSERT_EQ(bm::test::show_until_reported(core, page_policy()), "");

  EXPECT_EQ(report["7"]["picture"], bm::Json({{"loaded", true}, {"width", 2}, {"height", 2}})) << report.dump();
  EXPECT_EQ(report["7"]["fetch"], bm::Json({{"status", 200}, {"size", 72}, {"first", 80}}))
      << report.dump();
  for (const char* path : {"9", "7/x", "%37", "7%2F"}) {
    EXPECT_EQ(report[path]["picture"], bm::Json({{"loaded", false}})) << path;
    EXPECT_EQ(report[path]["fetch"]["status"], 404) << path;
  }
  EXPECT_EQ(report["closed"], bm::Json({{"ok", nullptr}}));
  EXPECT_EQ(report["afterClose"]["picture"], bm::Json({{"loaded", false}}));
  EXPECT_EQ(report["afterClose"]["fetch"]["status"], 404);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) return 2;
  g_board = argv[1];
  g_home = bm::test::private_window_home("bm-pur-window");
  if (g_home.empty()) return 2;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "pur_window: no display\n");
    return 2;
  }
  int status = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(g_home, ec);
  return status;
}
