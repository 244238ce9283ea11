// The window host under Xvfb with a page of its own: the top frame of an
// application page invokes commands; frames inside it (sandboxed with
// scripts, srcdoc, data: and a local HTML file through the file scheme)
// try the same with no key, a guessed key and whatever they can read from
// `parent`, and every one of those attempts is refused without touching
// the disk.
//   frame_key_window   (needs a display: run under xvfb-run)
#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/gtk_host.h"
#include "shell/shell_core.h"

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

std::string brotli(const std::string& in) {
  size_t size = BrotliEncoderMaxCompressedSize(in.size());
  std::string out(size, '\0');
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                        reinterpret_cast<const uint8_t*>(in.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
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

// Runs a window host whose one window "main" shows `pages` and whose
// commands go to `handler`, until the application exits or 90 s pass.
// False when it timed out.
using PageHandler = std::function<void(bm::GtkHost&, bm::AppHandle&, bm::Invocation&)>;
bool run_window(const std::map<std::string, std::string>& pages, const PageHandler& handler) {
  std::vector<std::string> compressed;
  compressed.reserve(pages.size());
  std::vector<bm::AssetEntry> entries;
  for (const auto& [key, body] : pages) {
    compressed.push_back(brotli(body));
    entries.push_back({key, compressed.back()});
  }
  bm::AssetTable assets(entries, {});

  bm::AppContext context;
  context.identity = {"frame key test", "0", "test.frame.key", "frame-key", ""};
  context.permissions = bm::PermissionSet::application_default();
  context.file_scope = "**";
  context.assets = &assets;
  bm::WindowConfig main;
  main.label = "main";
  main.page = "index.html";
  context.windows.push_back(main);

  bool timed_out = false;
  bm::GtkHost* shown = nullptr;
  bm::ShellCore core(context, [&](bm::AppHandle& app, bm::Invocation inv) { handler(*shown, app, inv); });
  {
    bm::GtkHost host(core, permissive_policy());
    shown = &host;
    core.set_windows(&host);
    core.set_dialogs(&host);
    core.set_drag(&host);
    if (host.open_window(main) != "") return false;
    guint guard = g_timeout_add_seconds(
        90,
        [](gpointer data) {
          auto* pair = static_cast<std::pair<bm::ShellCore*, bool*>*>(data);
          *pair->second = true;
          pair->first->exit(1);
          return G_SOURCE_REMOVE;
        },
        new std::pair<bm::ShellCore*, bool*>(&core, &timed_out));
    core.run_loop();
    if (!timed_out) g_source_remove(guard);
  }
  return !timed_out;
}

TEST(FrameKeyWindow, OnlyTheTopFrameOfAnApplicationPageInvokes) {
  fs::path shown = g_home / "shown file.html";
  std::ofstream(shown) << shown_file_html();
  fs::path touched = g_home / "touched";
  fs::create_directories(touched);

  std::map<std::string, std::string> pages = {
      {"/index.html",
       "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>"
       "<script type=\"module\" src=\"/top.js\"></script></body></html>"},
      {"/top.js", top_script(shown)},
  };
  Outcome outcome;
  bool ran = run_window(pages, [&](bm::GtkHost&, bm::AppHandle& app, bm::Invocation& inv) {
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
  });
  ASSERT_TRUE(ran) << "the page never reported";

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
  std::map<std::string, std::string> pages = {
      {"/index.html",
       "<!doctype html><html><body><script type=\"module\" src=\"/close.js\"></script></body></html>"},
      {"/close.js", R"JS(
const key = window.__bmTakeCommandKey();
const send = (cmd, args) => window.webkit.messageHandlers.bm.postMessage(JSON.stringify({ key, cmd, args }));
let asked = 0;
window.__bmCloseRequested = () => {
  asked += 1;
  send('asked', { n: asked });
  return asked >= 2;
};
send('ready', {});
)JS"},
  };
  std::vector<std::vector<std::string>> windows_when_asked;
  bool ran = run_window(pages, [&](bm::GtkHost& host, bm::AppHandle&, bm::Invocation& inv) {
    if (inv.name == "ready") close_main_later(host, 50);
    if (inv.name == "asked") {
      windows_when_asked.push_back(host.labels());
      if (inv.args.value("n", 0) == 1) close_main_later(host, 300);
    }
    inv.respond(bm::Reply::ok(nullptr));
  });
  // The second answer closed the last window, which ends the application.
  ASSERT_TRUE(ran) << "the window never closed";
  EXPECT_EQ(windows_when_asked, (std::vector<std::vector<std::string>>{{"main"}, {"main"}}));
}

void use_folder(const char* variable, const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ::chmod(path.c_str(), mode);
  ::setenv(variable, path.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/bm-frame-key-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  g_home = pattern;
  use_folder("HOME", g_home, 0755);
  use_folder("XDG_DATA_HOME", g_home / "data", 0755);
  use_folder("XDG_CACHE_HOME", g_home / "cache", 0755);
  use_folder("XDG_CONFIG_HOME", g_home / "config", 0755);
  use_folder("XDG_RUNTIME_DIR", g_home / "run", 0700);
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);  // the folder goes before the web process does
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
