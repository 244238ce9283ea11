/*
 * Answers the commands named `plugin:family|op` that pages send to the shell: windows, dialogs,
 * paths, events, dragging and process control. run_builtin_op splits the name, checks the calling
 * window's permission, offers updater commands to run_update_op and looks the rest up in one
 * static table of functions. Each function gets an OpCall with the core, the caller and the
 * arguments, and either returns a Reply or returns nothing and answers later through `respond`.
 * Bad arguments may simply throw, as the dispatcher turns exceptions into failed replies.
 */
#include "shell/builtin_ops.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "base/path_codec.h"
#include "shell/shell_core.h"
#include "shell/update_ops.h"

namespace bm {
namespace {

// Everything but `respond` is a reference into the frame of run_builtin_op and is gone once the
// operation returns. An operation that answers later must pass on a copy of `respond` and keep no
// reference to the call.
struct OpCall {
  ShellCore& core;
  const std::string& caller;
  const bm::Json& args;
  std::function<void(Reply)> respond;

  // The window an operation acts on: the one named by `label`, or the caller itself when the label
  // is missing or not a string. From window `prefs`, `{"label":"main"}` acts on `main`, while
  // `{"label":3}` acts on `prefs`.
  std::string target() const {
    auto it = args.find("label");
    return it != args.end() && it->is_string() ? it->get<std::string>() : caller;
  }
  // For optional arguments: a missing key gives a JSON null, so callers can test the type without
  // catching anything. The null is static because a reference to it is returned. Required
  // arguments use `args.at`, which throws instead.
  const bm::Json& arg(const char* key) const {
    static const bm::Json null_value;
    auto it = args.find(key);
    return it == args.end() ? null_value : *it;
  }
};

// An empty answer means the operation answers later through call.respond.
using Op = std::function<std::optional<Reply>(OpCall&)>;

bm::Json size_json(const Rect& r) { return {{"width", r.width}, {"height", r.height}}; }
bm::Json position_json(const Rect& r) { return {{"x", r.x}, {"y", r.y}}; }

bm::Json monitor_json(const MonitorInfo& m) {
  return {{"name", m.name},
          {"position", position_json(m.area)},
          {"size", size_json(m.area)},
          {"scaleFactor", m.scale}};
}

// The right and bottom edges are excluded, so monitors side by side never both claim a point: with
// x 0 and width 1920, column 1919 is inside and 1920 belongs to the neighbour.
bool contains(const Rect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Where areas overlap, as with mirrored screens, the first monitor listed wins. A point outside
// all of them gives JSON null, not an error.
bm::Json monitor_at(ShellCore& core, int x, int y) {
  for (const auto& m : core.windows().monitors()) {
    if (contains(m.area, x, y)) return monitor_json(m);
  }
  return nullptr;
}

const Reply kNoWindow = Reply::fail("window not found");

// An operation answering from the target window's state.
Op info_op(std::function<bm::Json(const WindowInfo&)> read) {
  // The state is fetched anew on each call, and `read` runs only when the window exists, so the
  // readers in the table need no check of their own.
  return [read](OpCall& c) {
    auto info = c.core.windows().info(c.target());
    return info ? Reply::ok(read(*info)) : kNoWindow;
  };
}

// A false from act() is reported to the page as a missing window, whatever the action was.
Op action_op(WindowAction action) {
  return [action](OpCall& c) {
    return c.core.windows().act(c.target(), action) ? Reply::ok() : kNoWindow;
  };
}

// Turns a size or coordinate into whole device pixels. With `logical` true it is multiplied by the
// target window's scale, so 400.5 at scale 2 becomes 801; otherwise it is taken as device pixels
// already. Rounding is to the nearest, halves away from zero: 100.5 gives 101. A value that is no
// number throws.
int physical(const OpCall& c, const bm::Json& v) {
  double value = v.get<double>();
  if (c.arg("logical").is_boolean() && c.arg("logical").get<bool>()) {
    // For an unknown window the value stays unscaled; reporting that window is left to the
    // caller's own set_size or set_position.
    if (auto info = c.core.windows().info(c.target())) value *= info->scale;
  }
  return static_cast<int>(std::lround(value));
}

// Accepts 1 to 128 bytes of letters, digits and `-`, `_`, `/`, `:`.
bool valid_label(const std::string& label) {
  if (label.empty() || label.size() > 128) return false;
  for (char ch : label) {
    // The cast matters: isalnum is undefined for negative values, which a plain char holds for
    // bytes above 127 where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '/' &&
        ch != ':')
      return false;
  }
  return true;
}

// Only pages of the application itself open in its windows.
bool is_app_page(const std::string& url) {
  // Refuses an empty URL, one with `://` anywhere in it, and one starting with `//`, which would
  // name another host.
  if (url.empty() || url.find("://") != std::string::npos || url.rfind("//", 0) == 0) return false;
  // A colon is allowed only after the first `/`, `?` or `#`, because before that it would end a
  // scheme. `page.html?t=12:30` passes, with the colon at 14 and the `?` at 9. `mailto:x` fails:
  // find_first_of gives npos, and no position is greater than that.
  return url.find(':') == std::string::npos || url.find(':') > url.find_first_of("/?#");
}

Reply create_window(OpCall& c) {
  // Callers may nest the settings under `options` or pass them flat. Both branches are const
  // lvalues, so this binds a reference and copies nothing.
  const bm::Json& o = c.args.contains("options") && c.args["options"].is_object() ? c.args["options"]
                                                                                  : c.args;
  NewWindow wanted;
  wanted.label = o.value("label", "");
  wanted.url = o.value("url", "index.html");
  wanted.title = o.value("title", c.core.context().identity.product_name);
  // Read as a double because pages may send fractions; the cast cuts them off, so 800.9 becomes
  // 800.
  wanted.width = static_cast<int>(o.value("width", 800.0));
  wanted.height = static_cast<int>(o.value("height", 600.0));
  wanted.center = o.value("center", false);
  // Label and URL are both checked before the window host is asked, so a refused request creates
  // nothing.
  if (!valid_label(wanted.label)) return Reply::fail("invalid window label `" + wanted.label + "`");
  if (!is_app_page(wanted.url)) return Reply::fail("only pages of the application open in a window");
  std::string error = c.core.windows().create(wanted);
  return error.empty() ? Reply::ok() : Reply::fail(error);
}

FileDialogOptions file_dialog_options(const bm::Json& a) {
  FileDialogOptions o;
  // The same nested or flat form as in create_window; absent keys leave an empty text, false or no
  // filters.
  const bm::Json& src = a.contains("options") && a["options"].is_object() ? a["options"] : a;
  o.title = src.value("title", "");
  o.default_path = src.value("defaultPath", "");
  o.directory = src.value("directory", false);
  o.multiple = src.value("multiple", false);
  if (src.contains("filters") && src["filters"].is_array()) {
    for (const auto& f : src["filters"]) {
      // A filter without extensions gets an empty list; an entry that is not an object throws and
      // fails the whole request.
      o.filters.push_back({f.value("name", ""), f.value("extensions", std::vector<std::string>{})});
    }
  }
  return o;
}

// Dialog operations answer later, from the dialog's own callback.
Op dialog_op(int which) {
  // 0 opens files, 2 shows a message and any other value saves; the table below passes 0, 1 and 2.
  // The dialog is tied to the calling window, and a `label` argument plays no part here.
  return [which](OpCall& c) -> std::optional<Reply> {
    // Copied because the call is gone by the time the user closes the dialog.
    auto done = c.respond;
    if (which == 2) {
      MessageOptions m;
      m.message = c.args.value("message", "");
      m.title = c.args.value("title", "");
      m.kind = c.args.value("kind", "info");
      m.ok_label = c.args.value("okLabel", "");
      m.cancel_label = c.args.value("cancelLabel", "");
      c.core.dialogs().message(c.caller, m, done);
    } else if (which == 0) {
      c.core.dialogs().open(c.caller, file_dialog_options(c.args), done);
    } else {
      c.core.dialogs().save(c.caller, file_dialog_options(c.args), done);
    }
    return std::nullopt;
  };
}

// Wraps a function of one path. `path` is required, and a missing or non-text value throws before
// `fn` runs.
Op path_op(std::function<bm::Json(const std::filesystem::path&)> fn) {
  return [fn](OpCall& c) { return Reply::ok(fn(std::filesystem::path(c.args.at("path").get<std::string>()))); };
}

const std::map<std::string, Op, std::less<>>& op_table() {
  namespace fs = std::filesystem;
  // Built once, on the first call, and shared by all later ones, so an entry must not keep the
  // state of a single call. The key is the command without its `plugin:` prefix, such as
  // `window|title`. A new operation needs an entry here and a permission that allows it.
  static const std::map<std::string, Op, std::less<>> table = {
      {"app|version", [](OpCall& c) { return Reply::ok(c.core.context().identity.version); }},
      {"app|name", [](OpCall& c) { return Reply::ok(c.core.context().identity.product_name); }},
      {"app|identifier", [](OpCall& c) { return Reply::ok(c.core.context().identity.identifier); }},
      {"app|shell_version", [](OpCall& c) { return Reply::ok(c.core.context().identity.version); }},
      {"app|bundle_type", [](OpCall&) { return Reply::ok(nullptr); }},
      {"app|supports_multiple_windows", [](OpCall&) { return Reply::ok(true); }},
      {"app|register_listener", [](OpCall&) { return Reply::ok(nullptr); }},
      {"app|remove_listener", [](OpCall&) { return Reply::ok(nullptr); }},
      {"event|emit",
       [](OpCall& c) {
         // The event name is required; a missing payload is sent as null.
         c.core.bus().emit(c.args.at("event").get<std::string>(), c.arg("payload"));
         return Reply::ok();
       }},
      {"event|emit_to",
       [](OpCall& c) {
         c.core.bus().emit(c.args.at("event").get<std::string>(), c.arg("payload"),
                           c.args.at("target").get<std::string>());
         return Reply::ok();
       }},
      {"event|listen",
       [](OpCall&) {
         // One counter serves all windows, so ids run 1, 2, 3 across them; being atomic, it gives
         // no id twice even to calls on different threads.
         static std::atomic<int64_t> next{1};
         return Reply::ok(next++);
       }},
      {"event|unlisten", [](OpCall&) { return Reply::ok(); }},
      {"process|exit",
       [](OpCall& c) {
         // A missing or fractional code counts as 0.
         c.core.exit(c.arg("code").is_number_integer() ? c.arg("code").get<int>() : 0);
         return Reply::ok();
       }},
      {"process|restart",
       [](OpCall& c) {
         // This only files the request: the new program is started in Application::run, after the
         // loop has ended and the runtime has shut down.
         c.core.restart();
         return Reply::ok();
       }},
      {"resources|close", [](OpCall&) { return Reply::ok(); }},
      {"drag|start_drag",
       [](OpCall& c) -> std::optional<Reply> {
         const bm::Json& item = c.args.at("item");
         // `item` is one path or an array of paths; anything else throws in the conversion.
         std::vector<std::string> paths =
             item.is_string() ? std::vector<std::string>{item.get<std::string>()}
                              : item.get<std::vector<std::string>>();
         if (paths.empty()) return Reply::fail("nothing to drag");
         // The drag icon: `image` (or `icon`) as the path of an image file.
         std::string icon;
         for (const char* key : {"image", "icon"}) {
           // `image` takes precedence; an empty or non-text `image` leaves `icon` to be used.
           if (icon.empty() && c.arg(key).is_string()) icon = c.arg(key).get<std::string>();
         }
         // Paths arrive in the encoded form used for pages and are decoded before they reach the
         // drag host, which also takes over the answer.
         c.core.drag().start_drag(c.caller, decode_paths(paths), decode_path(icon), c.respond);
         return std::nullopt;
       }},
      {"dialog|open", dialog_op(0)},
      {"dialog|save", dialog_op(1)},
      {"dialog|message", dialog_op(2)},
      {"path|basename", path_op([](const fs::path& p) { return p.filename().string(); })},
      {"path|dirname", path_op([](const fs::path& p) { return p.parent_path().string(); })},
      {"path|extname", path_op([](const fs::path& p) {
         auto e = p.extension().string();
         // The extension comes with its dot, which is dropped here: `a.tar.gz` gives `gz`. The
         // empty case is returned as it is, since substr(1) on an empty string throws; `.profile`
         // counts as a name without extension.
         return e.empty() ? e : e.substr(1);
       })},
      {"path|is_absolute", path_op([](const fs::path& p) { return p.is_absolute(); })},
      {"path|normalize", path_op([](const fs::path& p) { return p.lexically_normal().string(); })},
      {"path|resolve", path_op([](const fs::path& p) {
         // A relative path is taken from the process's working directory, and `..` is removed by
         // text alone: in `/data`, `a/../b` gives `/data/b`. Symbolic links are not followed, and
         // the file need not exist.
         return std::filesystem::absolute(p).lexically_normal().string();
       })},
      {"path|join",
       [](OpCall& c) {
         fs::path out;
         // An absolute part replaces what was joined before it: `a`, `b` gives `a/b`, but `a`,
         // `/b` gives `/b`. An empty array gives an empty text.
         for (const auto& part : c.args.at("paths")) out /= part.get<std::string>();
         return Reply::ok(out.string());
       }},
      {"window|inner_size", info_op([](const WindowInfo& w) { return size_json(w.inner); })},
      {"window|outer_size", info_op([](const WindowInfo& w) { return size_json(w.outer); })},
      {"window|inner_position", info_op([](const WindowInfo& w) { return position_json(w.inner); })},
      {"window|outer_position", info_op([](const WindowInfo& w) { return position_json(w.outer); })},
      {"window|title", info_op([](const WindowInfo& w) { return w.title; })},
      {"window|scale_factor", info_op([](const WindowInfo& w) { return w.scale; })},
      {"window|is_maximized", info_op([](const WindowInfo& w) { return w.maximized; })},
      {"window|is_minimized", info_op([](const WindowInfo& w) { return w.minimized; })},
      {"window|is_fullscreen", info_op([](const WindowInfo& w) { return w.fullscreen; })},
      {"window|is_focused", info_op([](const WindowInfo& w) { return w.focused; })},
      {"window|is_visible", info_op([](const WindowInfo& w) { return w.visible; })},
      {"window|is_decorated", info_op([](const WindowInfo& w) { return w.decorated; })},
      {"window|is_resizable", info_op([](const WindowInfo& w) { return w.resizable; })},
      {"window|is_maximizable", info_op([](const WindowInfo& w) { return w.maximizable; })},
      {"window|is_minimizable", info_op([](const WindowInfo& w) { return w.minimizable; })},
      {"window|is_closable", info_op([](const WindowInfo& w) { return w.closable; })},
      {"window|is_enabled", info_op([](const WindowInfo& w) { return w.enabled; })},
      {"window|is_always_on_top", info_op([](const WindowInfo& w) { return w.always_on_top; })},
      {"window|theme", info_op([](const WindowInfo&) { return bm::Json(nullptr); })},
      {"window|activity_name", info_op([](const WindowInfo&) { return bm::Json(nullptr); })},
      {"window|scene_identifier", info_op([](const WindowInfo&) { return bm::Json(nullptr); })},
      {"window|set_effects", info_op([](const WindowInfo&) { return bm::Json(nullptr); })},
      {"window|minimize", action_op(WindowAction::Minimize)},
      {"window|maximize", action_op(WindowAction::Maximize)},
      {"window|unmaximize", action_op(WindowAction::Unmaximize)},
      {"window|toggle_maximize", action_op(WindowAction::ToggleMaximize)},
      {"window|internal_toggle_maximize", action_op(WindowAction::ToggleMaximize)},
      {"window|close", action_op(WindowAction::Close)},
      {"window|center", action_op(WindowAction::Center)},
      {"window|show", action_op(WindowAction::Show)},
      {"window|hide", action_op(WindowAction::Hide)},
      {"window|set_focus", action_op(WindowAction::Focus)},
      {"window|start_dragging", action_op(WindowAction::StartDragging)},
      {"window|set_size",
       [](OpCall& c) {
         // Width and height are converted one by one, both with the scale of the window being
         // resized.
         bool done = c.core.windows().set_size(c.target(), physical(c, c.args.at("width")),
                                               physical(c, c.args.at("height")));
         return done ? Reply::ok() : kNoWindow;
       }},
      {"window|set_position",
       [](OpCall& c) {
         bool done = c.core.windows().set_position(c.target(), physical(c, c.args.at("x")),
                                                   physical(c, c.args.at("y")));
         return done ? Reply::ok() : kNoWindow;
       }},
      {"window|get_all_windows", [](OpCall& c) { return Reply::ok(c.core.windows().labels()); }},
      {"window|available_monitors",
       [](OpCall& c) {
         bm::Json out = bm::Json::array();
         for (const auto& m : c.core.windows().monitors()) out.push_back(monitor_json(m));
         return Reply::ok(out);
       }},
      {"window|primary_monitor",
       [](OpCall& c) {
         auto all = c.core.windows().monitors();
         // The host's first monitor stands for the primary one; with none the answer is null.
         return Reply::ok(all.empty() ? bm::Json(nullptr) : monitor_json(all.front()));
       }},
      {"window|current_monitor",
       [](OpCall& c) {
         auto info = c.core.windows().info(c.target());
         if (!info) return kNoWindow;
         // The centre of the outer frame decides. A window at x 1800 and 400 wide has its centre
         // at 2000, so it belongs to a monitor starting at 1920 although its left edge is on the
         // one before. A centre beyond every monitor gives null.
         return Reply::ok(monitor_at(c.core, info->outer.x + info->outer.width / 2,
                                     info->outer.y + info->outer.height / 2));
       }},
      {"window|monitor_from_point",
       [](OpCall& c) {
         // Fractions are cut towards zero, so 1919.9 still counts as column 1919.
         return Reply::ok(monitor_at(c.core, static_cast<int>(c.args.at("x").get<double>()),
                                     static_cast<int>(c.args.at("y").get<double>())));
       }},
      {"window|cursor_position",
       [](OpCall& c) {
         auto p = c.core.windows().cursor_position();
         return p ? Reply::ok({{"x", p->first}, {"y", p->second}}) : Reply::fail("no pointer");
       }},
      {"webview|create_webview_window", create_window},
      {"webview|get_all_webviews", [](OpCall& c) { return Reply::ok(c.core.windows().labels()); }},
      {"webview|set_webview_zoom",
       [](OpCall& c) {
         return c.core.windows().set_zoom(c.target(), c.args.at("value").get<double>())
                    ? Reply::ok()
                    : kNoWindow;
       }},
      {"webview|webview_position", info_op([](const WindowInfo& w) { return position_json(w.inner); })},
      {"webview|webview_size", info_op([](const WindowInfo& w) { return size_json(w.inner); })},
      {"webview|internal_toggle_devtools", action_op(WindowAction::ToggleDevtools)},
  };
  return table;
}

// Splits `plugin:window|title` into `window` and `title`. Only the first bar separates, so later
// ones stay in the operation's name. On false neither output has been changed.
bool split_op(std::string_view command, std::string& family, std::string& op) {
  if (command.rfind("plugin:", 0) != 0) return false;
  command.remove_prefix(7);
  auto bar = command.find('|');
  if (bar == std::string_view::npos) return false;
  family = std::string(command.substr(0, bar));
  op = std::string(command.substr(bar + 1));
  return true;
}

}  // namespace

// Looks at the prefix alone: `plugin:x` without a bar is claimed too, and run_builtin_op then
// answers it as an unknown command.
bool is_builtin_op(std::string_view command) { return command.rfind("plugin:", 0) == 0; }

void run_builtin_op(ShellCore& core, Invocation inv) {
  std::string family, op;
  if (!split_op(inv.name, family, op)) {
    inv.respond(Reply::fail("Command " + inv.name + " not found", "UNKNOWN_COMMAND"));
    return;
  }
  // Checked before the lookup, so a window without the permission gets the same refusal whether or
  // not the operation exists.
  if (!core.context().permissions.allows(inv.window, family, op)) {
    inv.respond(Reply::fail(family + "." + op + " not allowed on window \"" + inv.window + "\""));
    return;
  }
  // True means the updater has taken over the answer. On false the command falls through to the
  // table, which has no updater entries, and is reported as unavailable.
  if (family == "updater" && run_update_op(core, op, inv.respond)) return;
  auto& table = op_table();
  auto it = table.find(family + "|" + op);
  if (it == table.end()) {
    inv.respond(Reply::fail(inv.name + " is not available on this platform"));
    return;
  }
  // Operations look arguments up by key, so null or an array is replaced by an empty object; those
  // without required arguments then still work.
  bm::Json args = inv.args.is_object() ? inv.args : bm::Json::object();
  OpCall call{core, inv.window, args, inv.respond};
  std::optional<Reply> reply;
  // Operations rely on this catch for missing keys and wrong types, so a bad request fails alone
  // and its page still gets an answer.
  try {
    reply = it->second(call);
  } catch (const std::exception& e) {
    reply = Reply::fail("invalid args for " + inv.name + ": " + e.what());
  }
  // No reply here means the operation passed `respond` on; answering now as well would answer the
  // command twice.
  if (reply) inv.respond(std::move(*reply));
}

}  // namespace bm
