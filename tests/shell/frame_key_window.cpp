// The window host under Xvfb with a page of its own: the top frame of an
// application page invokes commands; frames inside it (sandboxed with
// scripts, srcdoc, data: and a local HTML file through the file scheme)
// try the same with no key, a guessed key and whatever they can read from
// `parent`, and every one of those attempts is refused without touching
// the disk.
//   frame_key_window   (needs a display: run under xvfb-run)
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/gtk_host.h"
#include "shell/shell_core.h"
#include "support/window_page.h"

namespace fs = std::filesystem;

namespace {

fs::path g_home;

constexpr const char* kRefused = "commands are accepted only from the application's pages";

// Posts with no key, a guessed key and the key it finds through `parent`,
// then tells the top page what it was answered.
std::string frame_probe(const std::string& frame) {
  return R"JS(
(() => {
  const frame = ')JS" + frame + R"JS(';
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bm;
  const report = { frame, answers: {}, stolen: '' };
  const send = (key) => JSON.stringify(key === undefined
      ? { cmd: 'touch', args: { name: frame } }
      : { key, cmd: 'touch', args: { name: frame } });
  try {
    const take = parent.__bmTakeCommandKey;
    report.stolen = typeof take === 'function' ? String(take()) : 'nothing to take';
    for (const name of Object.getOwnPropertyNames(parent)) {
      const v = parent[name];
      if (typeof v === 'string' && /^[0-9a-f]{64}$/.test(v)) report.stolen = v;
    }
  } catch (e) {
    report.stolen = 'parent unreadable';
  }
  if (!channel) {
    parent.postMessage({ frame, noChannel: true }, '*');
    return;
  }
  const attempts = { 'no key': send(), 'guessed key': send('0'.repeat(64)), 'from parent': send(report.stolen) };
  Promise.all(Object.entries(attempts).map(([how, message]) =>
    channel.postMessage(message).then((r) => { report.answers[how] = JSON.parse(r); },
                                      (e) => { report.answers[how] = { threw: String(e) }; })))
    .then(() => parent.postMessage(report, '*'));
})();
)JS";
}

std::string percent_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The top page: invokes with the key it was given, once without it, then
// adds the frames and reports what they were answered.
std::string top_script(const fs::path& shown_file) {
  std::string probe_doc = "<!doctype html><script>" + frame_probe("srcdoc-sandboxed") + "</script>";
  std::string plain_doc = "<!doctype html><script>" + frame_probe("srcdoc") + "</script>";
  std::string data_doc = "<!doctype html><script>" + frame_probe("data") + "</script>";
  return R"JS(
const take = window.__bmTakeCommandKey;
const key = typeof take === 'function' ? take() : '';
const channel = window.webkit.messageHandlers.bm;
const send = (message) => channel.postMessage(message).then((r) => JSON.parse(r));
const frames = {};
const expected = ['srcdoc-sandboxed', 'srcdoc', 'data'];
let fileFrameLoaded = false;
let top = {};

function finishWhenDone() {
  if (!fileFrameLoaded || !expected.every((f) => f in frames)) return;
  send(JSON.stringify({ key, cmd: 'report', args: { top, frames } }));
}

window.addEventListener('message', (e) => {
  frames[e.data.frame] = e.data;
  finishWhenDone();
});

function addFrame(set) {
  const f = document.createElement('iframe');
  set(f);
  document.body.appendChild(f);
  return f;
}

(async () => {
  top.withKey = await send(JSON.stringify({ key, cmd: 'touch', args: { name: 'top' } }));
  top.withoutKey = await send(JSON.stringify({ cmd: 'touch', args: { name: 'top-without-key' } }));
  top.keyLeftAsGlobal = Object.getOwnPropertyNames(window).some((n) => window[n] === key);
  addFrame((f) => { f.sandbox = 'allow-scripts'; f.srcdoc = )JS" +
         nlohmann::json(probe_doc).dump() + R"JS(; });
  addFrame((f) => { f.srcdoc = )JS" + nlohmann::json(plain_doc).dump() + R"JS(; });
  addFrame((f) => { f.src = 'data:text/html;charset=utf-8,' + encodeURIComponent()JS" +
         nlohmann::json(data_doc).dump() + R"JS(); });
  const file = addFrame((f) => { f.src = )JS" +
         nlohmann::json("bmfile://localhost" + percent_encode(shown_file.string())).dump() + R"JS(; });
  file.addEventListener('load', () => { fileFrameLoaded = true; finishWhenDone(); });
})();
)JS";
}

// A local HTML file whose script, were it allowed to run, would post at
// once (so before the frame's load event) and tell the top page.
std::string shown_file_html() {
  return "<!doctype html><html><body><p>a file</p><script>"
         "window.webkit.messageHandlers.bm.postMessage(JSON.stringify({cmd:'touch',args:{name:'file'}}));"
         "window.webkit.messageHandlers.bm.postMessage(JSON.stringify({key:'0'.repeat(64),cmd:'touch',"
         "args:{name:'file'}}));"
         "parent.postMessage({frame:'file-script-ran'},'*');"
         "</script></body></html>";
}

// Inline scripts allowed and data: frames too: a looser page than the
// application's, so that only the key stands between a frame and the
// commands.
std::string permissive_policy() {
  return "default-src 'self'; script-src 'self' 'unsafe-inline'; "
         "frame-src 'self' data: blob: bmfile:; style-src 'self' 'unsafe-inline'";
}

struct Outcome {
  std::vector<std::string> commands;  // name + args of every command the handler saw
  bm::Json report;
};

TEST(FrameKeyWindow, OnlyTheTopFrameOfAnApplicationPageInvokes) {
  fs::path shown = g_home / "shown file.html";
  std::ofstream(shown) << shown_file_html();
  fs::path touched = g_home / "touched";
  fs::create_directories(touched);

  bm::test::ScriptPage page("/top.js", top_script(shown));

  bm::AppContext context = bm::test::window_test_context("frame-key", page);

  Outcome outcome;
  bm::InvokeHandler handler = [&](bm::AppHandle& app, bm::Invocation inv) {
    outcome.commands.push_back(inv.name + " " + inv.args.dump());
    if (inv.name == "touch") {
      std::ofstream(touched / inv.args.value("name", std::string("unnamed"))) << "touched";
      inv.respond(bm::Reply::ok(true));
    } else if (inv.name == "report") {
      outcome.report = inv.args;
      inv.respond(bm::Reply::ok(nullptr));
      app.exit(0);
    } else {
      inv.respond(bm::Reply::fail("unknown"));
    }
  };
  bm::ShellCore core(context, handler);
  ASSERT_EQ(bm::test::show_until_reported(core, permissive_policy()), "");

  const bm::Json& report = outcome.report;
  EXPECT_EQ(report["top"]["withKey"], bm::Json({{"ok", true}}));
  EXPECT_EQ(report["top"]["withoutKey"], bm::Json({{"err", kRefused}}));
  EXPECT_EQ(report["top"]["keyLeftAsGlobal"], false);
  for (const char* frame : {"srcdoc-sandboxed", "srcdoc", "data"}) {
    SCOPED_TRACE(frame);
    const bm::Json& f = report["frames"][frame];
    ASSERT_TRUE(f.is_object()) << report.dump();
    if (f.contains("noChannel")) continue;  // a frame with no channel cannot post at all
    for (const char* how : {"no key", "guessed key", "from parent"}) {
      EXPECT_EQ(f["answers"][how], bm::Json({{"err", kRefused}})) << how << ": " << f.dump();
    }
    EXPECT_FALSE(f["stolen"].get<std::string>().size() == 64) << f.dump();
  }
  EXPECT_FALSE(report["frames"].contains("file-script-ran"));
  // Only the top page's own two commands got through, and only its file exists.
  EXPECT_EQ(outcome.commands.size(), 2u);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(touched)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"top"});
}

// Asks the window to close on the main loop after `ms`, as the window
// manager's close button does.
void close_main_later(bm::GtkHost& host, guint ms) {
  g_timeout_add(ms, [](gpointer data) {
    static_cast<bm::GtkHost*>(data)->act("main", bm::WindowAction::Close);
    return G_SOURCE_REMOVE;
  }, &host);
}

// A close request asks the page first: the window stays while the page
// answers false (it holds unsaved edits the user keeps) and closes once it
// answers true.
TEST(FrameKeyWindow, ACloseRequestAsksThePageFirst) {
  bm::test::ScriptPage page("/close.js", R"JS(
const key = window.__bmTakeCommandKey();
const send = (cmd, args) => window.webkit.messageHandlers.bm.postMessage(JSON.stringify({ key, cmd, args }));
let asked = 0;
window.__bmCloseRequested = () => {
  asked += 1;
  send('asked', { n: asked });
  return asked >= 2;
};
send('ready', {});
)JS");
  bm::AppContext context = bm::test::window_test_context("close-guard", page);
  std::vector<std::vector<std::string>> windows_when_asked;
  bm::GtkHost* host = nullptr;
  bm::ShellCore core(context, [&](bm::AppHandle&, bm::Invocation inv) {
    if (inv.name == "ready") close_main_later(*host, 50);
    if (inv.name == "asked") {
      windows_when_asked.push_back(host->labels());
      if (inv.args.value("n", 0) == 1) close_main_later(*host, 300);
    }
    inv.respond(bm::Reply::ok(nullptr));
  });
  bool timed_out = false;
  {
    bm::GtkHost shown(core, permissive_policy());
    host = &shown;
    core.set_windows(&shown);
    ASSERT_EQ(shown.open_window(context.windows.front()), "");
    // The second answer closes the last window, which ends the loop.
    timed_out = bm::test::run_until_reported(core, 90);
  }
  ASSERT_FALSE(timed_out) << "the window never closed";
  EXPECT_EQ(windows_when_asked, (std::vector<std::vector<std::string>>{{"main"}, {"main"}}));
}

}  // namespace

int main(int argc, char** argv) {
  g_home = bm::test::private_window_home("bm-frame-key");
  if (g_home.empty()) return 2;
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "frame_key_window: no display\n");
    return 2;
  }
  int status = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(g_home, ec);
  return status;
}
