#include "shell/gtk_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "base/path_codec.h"
#include "base/paths.h"
#include "shell/local_files.h"
#include "shell/pages.h"
#include "shell/render_mode.h"
#include "shell/respond_once.h"
#include "shell/secret.h"
#include "shell/shell_core.h"
#include "shell/wire.h"
#include "shell/wire_args.h"

namespace bm {

struct GtkHost::Window {
  Impl* host = nullptr;
  std::string label;
  std::string page;  // the application page the window opened on
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool minimized = false;
  bool fullscreen = false;
  bool frameless_resize = false;  // no frame to resize by: the edges of the view do it
  Rect last_frame;                // last reported position and size
  GdkDragContext* drag = nullptr;  // the drag whose file list is held below
  std::vector<std::string> dragged_paths;
  bool has_page = false;  // an application page is committed in the view
  bool close_asked = false;      // the page is being asked whether it may close
  bool close_confirmed = false;  // the page agreed: the next close request goes through
};

namespace {

std::string page_origin() { return std::string(kPageScheme) + "://localhost"; }

std::string page_url(const std::string& page) {
  return page_origin() + (page.rfind('/', 0) == 0 ? "" : "/") + page;
}

bool is_app_uri(const char* uri) {
  return uri != nullptr && std::string_view(uri).rfind(page_origin() + "/", 0) == 0;
}

// What a frame inside an application page may load: the application's
// pages, local files, and documents made by the page itself. Nothing from
// the network.
bool may_show_in_frame(const char* uri) {
  if (is_app_uri(uri)) return true;
  std::string_view u(uri == nullptr ? "" : uri);
  std::string files = std::string(kFileScheme) + "://localhost/";
  using namespace std::string_view_literals;
  for (std::string_view allowed : {std::string_view(files), "about:blank"sv, "about:srcdoc"sv, "data:"sv, "blob:"sv}) {
    if (u.rfind(allowed, 0) == 0) return true;
  }
  return false;
}

// The top frame of an application page, and only it, receives the run's
// command key before any page script runs. The key is handed over once
// through a function that removes itself, so the bridge can keep it in a
// closure; it is never a global that another frame could read later.
std::string top_frame_script(const std::string& label, const std::string& key) {
  return "(() => {\n"
         "  const key = " + bm::Json(key).dump() + ";\n"
         "  window.__bmWindowLabel = " + bm::Json(label).dump() + ";\n" +
         (shell_trace_enabled() ? "  window.__bmTrace = true;\n" : "") +
         "  Object.defineProperty(window, '__bmTakeCommandKey', {\n"
         "    configurable: true,\n"
         "    value: () => { delete window.__bmTakeCommandKey; return key; },\n"
         "  });\n"
         "})();\n";
}

void trace_answer(const std::string& name, std::chrono::steady_clock::time_point asked, size_t bytes) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked).count();
  shell_trace("answer " + name + " after " + std::to_string(us / 1000.0) + " ms, " + std::to_string(bytes) + " bytes");
}

// The message a page posted: {key, cmd, args} as JSON text, or a discarded
// value when it is anything else.
bm::Json parse_message(JSCValue* value, std::string& text) {
  if (!jsc_value_is_string(value)) return bm::Json(bm::Json::value_t::discarded);
  char* chars = jsc_value_to_string(value);
  text = chars;
  g_free(chars);
  return bm::Json::parse(text, nullptr, false);
}

bool carries_key(const bm::Json& message, const std::string& key) {
  if (!message.is_object()) return false;
  auto given = message.find("key");
  return given != message.end() && given->is_string() && same_secret(given->get<std::string>(), key);
}

// The path of a scheme URI ("bmfile://localhost/a%20b" → "/a b").
std::string uri_path(const char* uri) {
  std::string_view u(uri == nullptr ? "" : uri);
  auto host = u.find("://");
  if (host == std::string_view::npos) return "/";
  auto slash = u.find('/', host + 3);
  if (slash == std::string_view::npos) return "/";
  std::string raw(u.substr(slash, u.find_first_of("?#", slash) - slash));
  char* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  if (decoded == nullptr) return raw;
  std::string out(decoded);
  g_free(decoded);
  return out;
}

std::string uri_query(const char* uri) {
  std::string_view u(uri == nullptr ? "" : uri);
  auto q = u.find('?');
  if (q == std::string_view::npos) return {};
  return std::string(u.substr(q + 1, u.find('#', q) - q - 1));
}

struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

void finish_request(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                    const SchemeAnswer& a) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, a.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, a.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  // An answer's own header takes the place of the default (never "*, *").
  for (const auto& [k, v] : a.headers) soup_message_headers_replace(headers, k.c_str(), v.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_with_bytes(WebKitURISchemeRequest* request, std::string body, const SchemeAnswer& a) {
  auto* copy = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(copy->data(), copy->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_request(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)), a);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return {};
  const char* v = soup_message_headers_get_one(headers, name);
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace

struct GtkHost::Impl {
  ShellCore& core;
  std::string page_policy;
  std::string command_key = random_token();  // per run; see top_frame_script
  WebKitWebContext* context = nullptr;
  std::map<std::string, std::unique_ptr<Window>> windows;
  int sink_id = 0;

  Impl(ShellCore& c, std::string policy) : core(c), page_policy(std::move(policy)) {}

  Window* find(const std::string& label) {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
  }

  Window* find_view(WebKitWebView* view) {
    for (auto& [label, w] : windows) {
      if (w->view == view) return w.get();
    }
    return nullptr;
  }

  void make_context() {
    auto data = app_data_dir() / "webview";
    auto cache = app_cache_dir() / "webview";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const char* scheme : {kPageScheme, kFileScheme, kBoardImageScheme}) {
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(context, kPageScheme, &Impl::on_page_request, this, nullptr);
    webkit_web_context_register_uri_scheme(context, kFileScheme, &Impl::on_file_request, this, nullptr);
    webkit_web_context_register_uri_scheme(context, kBoardImageScheme, &Impl::on_board_request, this,
                                           nullptr);
  }

  static void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    PageAnswer page = answer_page_request(*self->core.context().assets,
                                          uri_path(webkit_uri_scheme_request_get_uri(request)));
    SchemeAnswer a{page.status, page.content_type, {{"Content-Security-Policy", self->page_policy}}};
    finish_with_bytes(request, std::move(page.body), a);
  }

  static void on_file_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string path = decode_path(uri_path(webkit_uri_scheme_request_get_uri(request)));
    FileAnswer f = answer_file_request(path, request_header(request, "Range"));
    SchemeAnswer a{f.status, f.content_type,
                   {{"Accept-Ranges", "bytes"}, {"Content-Security-Policy", local_file_policy()}}};
    if (!f.content_range.empty()) a.headers.emplace_back("Content-Range", f.content_range);
    if (f.status == 404 || f.status == 416) {
      finish_with_bytes(request, {}, a);
      return;
    }
    if (f.status == 200) {
      GFile* file = g_file_new_for_path(path.c_str());
      GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
      g_object_unref(file);
      if (stream == nullptr) {
        finish_with_bytes(request, {}, {404, "text/plain", {}});
        return;
      }
      finish_request(request, G_INPUT_STREAM(stream), static_cast<gint64>(f.total), a);
      g_object_unref(stream);
      return;
    }
    // A range is read off the main thread and answered back on it.
    g_object_ref(request);
    self->core.runtime().spawn_blocking([self, request, path, f, a] {
      auto bytes = read_file_range(path, f.range);
      self->core.run_on_main([request, bytes, a] {
        if (bytes) {
          finish_with_bytes(request, *bytes, a);
        } else {
          finish_with_bytes(request, {}, {404, "text/plain", {}});
        }
        g_object_unref(request);
      });
    });
  }

  static void on_board_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    g_object_ref(request);
    self->core.serve_scheme(kBoardImageScheme, {uri_path(uri), uri_query(uri)},
                            [self, request](SchemeResponse r) {
                              self->core.run_on_main([request, r] {
                                finish_with_bytes(request, r.body, {r.status, r.content_type, r.headers});
                                g_object_unref(request);
                              });
                            });
  }

  // A page posted {key, cmd, args, wire?}; the reply is a JSON text (see wire.h).
  // Every frame of a page can post here, so only the run's command key,
  // which only the top frame of an application page holds, lets a command
  // through.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* win = static_cast<Window*>(data);
    auto answer = [reply, value](const std::string& text) {
      JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
    };
    std::string text;
    bm::Json message = parse_message(value, text);
    if (!is_app_uri(webkit_web_view_get_uri(win->view)) || !carries_key(message, win->host->command_key)) {
      shell_trace("command refused in " + win->label + ": not from the application's top frame");
      answer(wire_reply(Reply::fail("commands are accepted only from the application's pages")));
      return TRUE;
    }
    if (!message["cmd"].is_string()) {
      answer(wire_reply(Reply::fail("malformed command message")));
      return TRUE;
    }
    // The arguments sit under "args" of the message.
    if (auto duplicate = duplicate_field_error(text, message["cmd"].get<std::string>(), 1)) {
      answer(wire_reply(Reply::fail(*duplicate)));
      return TRUE;
    }
    webkit_script_message_reply_ref(reply);
    g_object_ref(value);
    ShellCore& core = win->host->core;
    std::string name = message["cmd"].get<std::string>();
    auto asked = std::chrono::steady_clock::now();
    WireForm form = message.contains("wire") && message["wire"] == "packed" ? WireForm::Packed : WireForm::Plain;
    auto deliver = [&core, reply, value, name, asked, form](Reply r) {
      std::string text = wire_reply(std::move(r), form);
      if (shell_trace_enabled()) trace_answer(name, asked, text.size());
      core.run_on_main([reply, value, text = std::move(text)] {
        JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
        webkit_script_message_reply_return_value(reply, v);
        g_object_unref(v);
        g_object_unref(value);
        webkit_script_message_reply_unref(reply);
      });
    };
    bm::Json args = message.contains("args") ? message["args"] : bm::Json::object();
    core.invoke({win->label, name, std::move(args), respond_once(name, deliver)});
    return TRUE;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    if (event == WEBKIT_LOAD_COMMITTED && !is_app_uri(webkit_web_view_get_uri(view))) {
      // The policy below cannot tell the top frame from a sub-frame, so a
      // top frame that got elsewhere is sent back to its page.
      shell_trace("top frame left the application's pages in " + win->label);
      webkit_web_view_load_uri(view, page_url(win->page).c_str());
      return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
      // A new document replaces the one that was there, and its listeners.
      if (win->has_page) win->host->core.page_went_away();
      win->host->core.page_opened();
      win->has_page = true;
    }
    if (event == WEBKIT_LOAD_FINISHED) {
      const char* uri = webkit_web_view_get_uri(view);
      shell_trace("page loaded " + std::string(uri ? uri : "") + " in " + win->label);
    }
  }

  // Frames load only what may_show_in_frame allows (the top frame is kept
  // on the application's pages by on_load_changed); new windows come only
  // from the shell's own operation.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    if (!may_show_in_frame(webkit_uri_request_get_uri(req))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  static void on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    webkit_web_view_reload(view);
  }

  // Windows without a native frame are still resizable: a press within a
  // few pixels of the view's edge starts the window manager's resize.
  static gboolean on_view_press(GtkWidget* view, GdkEventButton* event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    if (!win->frameless_resize || event->type != GDK_BUTTON_PRESS || event->button != 1 ||
        gtk_window_is_maximized(win->window))
      return FALSE;
    constexpr double kBorder = 5;
    double w = gtk_widget_get_allocated_width(view), h = gtk_widget_get_allocated_height(view);
    bool left = event->x < kBorder, right = event->x >= w - kBorder;
    bool top = event->y < kBorder, bottom = event->y >= h - kBorder;
    if (!(left || right || top || bottom)) return FALSE;
    GdkWindowEdge edge = top ? (left ? GDK_WINDOW_EDGE_NORTH_WEST
                                     : right ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH)
                         : bottom ? (left ? GDK_WINDOW_EDGE_SOUTH_WEST
                                          : right ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH)
                                  : left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST;
    gtk_window_begin_resize_drag(win->window, edge, 1, static_cast<int>(event->x_root),
                                 static_cast<int>(event->y_root), event->time);
    return TRUE;
  }

  // The web view asks for a drag's data while it moves over it; the file
  // list is kept so that a drop can be reported to the page with its paths.
  static void on_drag_data(GtkWidget*, GdkDragContext* context, int, int, GtkSelectionData* data,
                           guint, guint, gpointer user) {
    auto* win = static_cast<Window*>(user);
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) return;
    win->drag = context;
    win->dragged_paths.clear();
    for (gchar** u = uris; *u != nullptr; ++u) {
      if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        win->dragged_paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }

  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint, gpointer user) {
    auto* win = static_cast<Window*>(user);
    if (win->drag == context && !win->dragged_paths.empty()) {
      int s = gtk_widget_get_scale_factor(widget);
      win->host->core.bus().emit("window-file-drop",
                                 {{"paths", win->dragged_paths}, {"position", {{"x", x * s}, {"y", y * s}}}},
                                 win->label);
    }
    win->drag = nullptr;
    win->dragged_paths.clear();
    return FALSE;  // the page handles the drop as well
  }

  // Pages hear their own window move and resize (physical pixels).
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    int s = gtk_widget_get_scale_factor(widget);
    Rect now{event->x * s, event->y * s, event->width * s, event->height * s};
    Rect before = win->last_frame;
    win->last_frame = now;
    ShellCore& core = win->host->core;
    if (now.x != before.x || now.y != before.y) {
      core.bus().emit("window-moved", {{"label", win->label}, {"x", now.x}, {"y", now.y}}, win->label);
    }
    if (now.width != before.width || now.height != before.height) {
      core.bus().emit("window-resized",
                      {{"label", win->label}, {"width", now.width}, {"height", now.height}}, win->label);
    }
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    win->minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    win->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
  }

  // A close request (the window manager's button, Alt+F4, the page's own
  // close) first asks the page, which may hold unsaved edits and asks the
  // user. A window without a page, or whose page cannot answer, closes.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    if (win->close_confirmed || !win->has_page) return FALSE;
    if (win->close_asked) return TRUE;  // the first question is still open
    win->close_asked = true;
    auto* asked = new std::pair<Impl*, std::string>(win->host, win->label);
    webkit_web_view_evaluate_javascript(
        win->view, "!window.__bmCloseRequested || window.__bmCloseRequested() !== false", -1, nullptr,
        nullptr, nullptr, &Impl::on_close_answer, asked);
    return TRUE;
  }

  static void on_close_answer(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::pair<Impl*, std::string>> asked(static_cast<std::pair<Impl*, std::string>*>(data));
    GError* error = nullptr;
    JSCValue* answer = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    bool may_close = error != nullptr || answer == nullptr || jsc_value_to_boolean(answer);
    shell_trace("close request in " + asked->second + ": " +
                (error != nullptr ? std::string("no answer, ") + error->message : may_close ? "closes" : "stays"));
    if (error != nullptr) g_error_free(error);
    if (answer != nullptr) g_object_unref(answer);
    Window* win = asked->first->find(asked->second);
    if (win == nullptr) return;
    win->close_asked = false;
    if (!may_close) return;
    win->close_confirmed = true;
    gtk_window_close(win->window);
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    Impl* host = win->host;
    if (WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(win->view)) {
      g_signal_handlers_disconnect_by_data(ucm, win);
    }
    if (win->has_page) host->core.page_went_away();
    host->windows.erase(win->label);  // frees win
    if (host->windows.empty()) host->core.exit(0);
  }

  std::string open(const WindowConfig& c) {
    if (find(c.label) != nullptr) return "a window with label `" + c.label + "` already exists";
    auto win = std::make_unique<Window>();
    win->host = this;
    win->label = c.label;
    win->page = c.page;
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    win->window = GTK_WINDOW(widget);
    gtk_window_set_title(win->window, c.title.c_str());
    gtk_window_set_default_size(win->window, c.width, c.height);
    if (c.min_width > 0 || c.min_height > 0) {
      GdkGeometry hints{};
      hints.min_width = c.min_width;
      hints.min_height = c.min_height;
      gtk_window_set_geometry_hints(win->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(win->window, c.decorations);
    gtk_window_set_resizable(win->window, c.resizable);
    gtk_window_set_deletable(win->window, c.closable);
    gtk_window_set_accept_focus(win->window, c.focusable);
    gtk_window_set_keep_above(win->window, c.always_on_top);
    gtk_window_set_keep_below(win->window, c.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(win->window, c.skip_taskbar);
    if (c.center) gtk_window_set_position(win->window, GTK_WIN_POS_CENTER);
    bool see_through = c.transparent && make_transparent(widget);

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    std::string app_pattern = page_origin() + "/*";
    const gchar* const app_pages[] = {app_pattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(
        top_frame_script(c.label, command_key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bm", nullptr);
    g_signal_connect(ucm, "script-message-with-reply-received::bm", G_CALLBACK(&Impl::on_message),
                     win.get());
    win->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                             "user-content-manager", ucm, nullptr));
    g_object_unref(ucm);
    if (see_through) {
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(win->view, &clear);
    }
    WebKitSettings* settings = webkit_web_view_get_settings(win->view);
    webkit_settings_set_enable_developer_extras(settings, shell_trace_enabled());
    if (!composite_with_gpu()) {
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    g_signal_connect(win->view, "load-changed", G_CALLBACK(&Impl::on_load_changed), win.get());
    g_signal_connect(win->view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), win.get());
    g_signal_connect(win->view, "web-process-terminated", G_CALLBACK(&Impl::on_web_process_gone),
                     win.get());
    g_signal_connect(widget, "window-state-event", G_CALLBACK(&Impl::on_window_state), win.get());
    g_signal_connect(widget, "configure-event", G_CALLBACK(&Impl::on_configure), win.get());
    win->frameless_resize = !c.decorations && c.resizable;
    g_signal_connect(win->view, "button-press-event", G_CALLBACK(&Impl::on_view_press), win.get());
    if (c.drag_drop) {
      g_signal_connect(win->view, "drag-data-received", G_CALLBACK(&Impl::on_drag_data), win.get());
      g_signal_connect(win->view, "drag-drop", G_CALLBACK(&Impl::on_drop), win.get());
    }
    g_signal_connect(widget, "delete-event", G_CALLBACK(&Impl::on_delete), win.get());
    g_signal_connect(widget, "destroy", G_CALLBACK(&Impl::on_destroy), win.get());
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(win->view));
    webkit_web_view_load_uri(win->view, page_url(c.page).c_str());
    if (c.maximized) gtk_window_maximize(win->window);
    if (c.fullscreen) gtk_window_fullscreen(win->window);
    if (c.visible) gtk_widget_show_all(widget);
    if (c.visible && c.focused) gtk_window_present(win->window);
    windows.emplace(c.label, std::move(win));
    return {};
  }

  // See-through only where the screen can show it (an alpha visual and a
  // compositor); elsewhere the window stays opaque.
  static bool make_transparent(GtkWidget* widget) {
    GdkScreen* screen = gtk_widget_get_screen(widget);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual == nullptr || !gdk_screen_is_composited(screen)) return false;
    gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
    return true;
  }

  // Runs in each window's top frame only.
  void deliver_event(const std::string& target, const std::string& event, const bm::Json& payload) {
    std::string script = "window.__bmEvent && window.__bmEvent(" + bm::Json(event).dump() + ", " +
                         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
    for (auto& [label, w] : windows) {
      if (!target.empty() && label != target) continue;
      if (!core.context().permissions.allows(label, "event", "listen")) continue;
      if (!is_app_uri(webkit_web_view_get_uri(w->view))) continue;
      webkit_web_view_evaluate_javascript(w->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    }
  }

  double scale(Window& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }

  GdkMonitor* monitor_of(Window& w) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    GdkDisplay* display = gdk_display_get_default();
    if (gdk != nullptr) return gdk_display_get_monitor_at_window(display, gdk);
    return gdk_display_get_primary_monitor(display);
  }
};

GtkHost::GtkHost(ShellCore& core, std::string page_policy)
    : impl_(std::make_unique<Impl>(core, std::move(page_policy))) {
  impl_->make_context();
  const WindowIcon& icon = core.context().icon;
  if (icon.rgba.size() == static_cast<size_t>(icon.width) * icon.height * 4 && icon.width > 0) {
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }
  impl_->sink_id = core.bus().add_sink(
      [impl = impl_.get()](const std::string& target, const std::string& event, const bm::Json& payload) {
        impl->core.run_on_main([impl, target, event, payload] { impl->deliver_event(target, event, payload); });
      });
}

GtkHost::~GtkHost() {
  impl_->core.bus().remove_sink(impl_->sink_id);
  while (!impl_->windows.empty()) {
    gtk_widget_destroy(GTK_WIDGET(impl_->windows.begin()->second->window));
  }
  if (impl_->context != nullptr) g_object_unref(impl_->context);
}

std::string GtkHost::open_window(const WindowConfig& config) { return impl_->open(config); }

std::vector<std::string> GtkHost::labels() {
  std::vector<std::string> out;
  for (auto& [label, w] : impl_->windows) out.push_back(label);
  return out;
}

std::optional<WindowInfo> GtkHost::info(const std::string& label) {
  Window* w = impl_->find(label);
  if (w == nullptr) return std::nullopt;
  WindowInfo i;
  i.label = label;
  i.title = gtk_window_get_title(w->window) ? gtk_window_get_title(w->window) : "";
  i.scale = impl_->scale(*w);
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w->window, &x, &y);
  gtk_window_get_size(w->window, &width, &height);
  auto px = [&](int v) { return static_cast<int>(std::lround(v * i.scale)); };
  i.inner = {px(x), px(y), px(width), px(height)};
  i.outer = i.inner;
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    i.outer = {px(frame.x), px(frame.y), px(frame.width), px(frame.height)};
  }
  i.maximized = gtk_window_is_maximized(w->window);
  i.minimized = w->minimized;
  i.fullscreen = w->fullscreen;
  i.focused = gtk_window_is_active(w->window);
  i.visible = gtk_widget_get_visible(GTK_WIDGET(w->window));
  i.decorated = gtk_window_get_decorated(w->window);
  i.resizable = gtk_window_get_resizable(w->window);
  i.closable = gtk_window_get_deletable(w->window);
  return i;
}

bool GtkHost::act(const std::string& label, WindowAction action) {
  Window* w = impl_->find(label);
  if (w == nullptr) return false;
  GtkWindow* win = w->window;
  switch (action) {
    case WindowAction::Minimize: gtk_window_iconify(win); break;
    case WindowAction::Maximize: gtk_window_maximize(win); break;
    case WindowAction::Unmaximize: gtk_window_unmaximize(win); break;
    case WindowAction::ToggleMaximize:
      if (gtk_window_is_maximized(win)) gtk_window_unmaximize(win);
      else gtk_window_maximize(win);
      break;
    case WindowAction::Close: gtk_window_close(win); break;
    case WindowAction::Show: gtk_widget_show(GTK_WIDGET(win)); gtk_window_deiconify(win); break;
    case WindowAction::Hide: gtk_widget_hide(GTK_WIDGET(win)); break;
    case WindowAction::Focus: gtk_window_present(win); break;
    case WindowAction::Center: {
      GdkRectangle area;
      gdk_monitor_get_workarea(impl_->monitor_of(*w), &area);
      int width = 0, height = 0;
      gtk_window_get_size(win, &width, &height);
      gtk_window_move(win, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
      break;
    }
    case WindowAction::StartDragging: {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
      int x = 0, y = 0;
      gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
      gtk_window_begin_move_drag(win, 1, x, y, GDK_CURRENT_TIME);
      break;
    }
    case WindowAction::ToggleDevtools:
      if (shell_trace_enabled()) webkit_web_inspector_show(webkit_web_view_get_inspector(w->view));
      break;
  }
  return true;
}

bool GtkHost::set_size(const std::string& label, int width, int height) {
  Window* w = impl_->find(label);
  if (w == nullptr) return false;
  double s = impl_->scale(*w);
  gtk_window_resize(w->window, std::max(1, int(width / s)), std::max(1, int(height / s)));
  return true;
}

bool GtkHost::set_position(const std::string& label, int x, int y) {
  Window* w = impl_->find(label);
  if (w == nullptr) return false;
  double s = impl_->scale(*w);
  gtk_window_move(w->window, int(x / s), int(y / s));
  return true;
}

bool GtkHost::set_zoom(const std::string& label, double zoom) {
  Window* w = impl_->find(label);
  if (w == nullptr) return false;
  if (std::isfinite(zoom) && zoom > 0) webkit_web_view_set_zoom_level(w->view, zoom);
  return true;
}

std::vector<MonitorInfo> GtkHost::monitors() {
  std::vector<MonitorInfo> out;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    int s = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    MonitorInfo info{model ? model : "monitor " + std::to_string(i),
                     {g.x * s, g.y * s, g.width * s, g.height * s}, double(s)};
    if (m == primary) out.insert(out.begin(), info);
    else out.push_back(info);
  }
  return out;
}

std::optional<std::pair<int, int>> GtkHost::cursor_position() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  if (seat == nullptr || gdk_seat_get_pointer(seat) == nullptr) return std::nullopt;
  int x = 0, y = 0;
  gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  return std::pair{x, y};
}

std::string GtkHost::create(const NewWindow& wanted) {
  WindowConfig c;
  c.label = wanted.label;
  c.page = wanted.url;
  c.title = wanted.title;
  c.width = wanted.width;
  c.height = wanted.height;
  c.center = wanted.center;
  return impl_->open(c);
}

namespace {

struct DialogJob {
  ServiceDone done;
  bool multiple = false;
  bool message = false;
};

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* job = static_cast<DialogJob*>(data);
  Reply reply = Reply::ok(nullptr);
  if (job->message) {
    reply = Reply::ok(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  } else if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    bm::Json paths = bm::Json::array();
    for (GSList* f = files; f != nullptr; f = f->next) {
      paths.push_back(encode_path(static_cast<char*>(f->data)));
      g_free(f->data);
    }
    g_slist_free(files);
    if (!paths.empty()) reply = Reply::ok(job->multiple ? paths : paths.front());
  }
  job->done(std::move(reply));
  delete job;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void GtkHost::open(const std::string& window, const FileDialogOptions& o, ServiceDone done) {
  Window* parent = impl_->find(window);
  GtkFileChooserAction action =
      o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* d = gtk_file_chooser_dialog_new(o.title.empty() ? nullptr : o.title.c_str(),
                                             parent ? parent->window : nullptr, action, "_Cancel",
                                             GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(d), o.multiple);
  if (!o.default_path.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), o.default_path.c_str());
  for (const auto& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), filter);
  }
  auto* job = new DialogJob{std::move(done), o.multiple, false};
  g_signal_connect(d, "response", G_CALLBACK(on_dialog_response), job);
  gtk_widget_show(d);
}

void GtkHost::save(const std::string& window, const FileDialogOptions& o, ServiceDone done) {
  Window* parent = impl_->find(window);
  GtkWidget* d = gtk_file_chooser_dialog_new(o.title.empty() ? nullptr : o.title.c_str(),
                                             parent ? parent->window : nullptr,
                                             GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                             GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(d), TRUE);
  if (!o.default_path.empty()) {
    std::filesystem::path p(o.default_path);
    if (std::filesystem::is_directory(p)) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), p.c_str());
    } else {
      if (p.has_parent_path()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), p.parent_path().c_str());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), p.filename().c_str());
    }
  }
  auto* job = new DialogJob{std::move(done), false, false};
  g_signal_connect(d, "response", G_CALLBACK(on_dialog_response), job);
  gtk_widget_show(d);
}

void GtkHost::message(const std::string& window, const MessageOptions& o, ServiceDone done) {
  Window* parent = impl_->find(window);
  GtkMessageType type = o.kind == "error" ? GTK_MESSAGE_ERROR
                        : o.kind == "warning" ? GTK_MESSAGE_WARNING
                                              : GTK_MESSAGE_INFO;
  GtkWidget* d = gtk_message_dialog_new(parent ? parent->window : nullptr, GTK_DIALOG_MODAL, type,
                                        GTK_BUTTONS_NONE, "%s", o.message.c_str());
  if (!o.title.empty()) gtk_window_set_title(GTK_WINDOW(d), o.title.c_str());
  if (!o.cancel_label.empty()) gtk_dialog_add_button(GTK_DIALOG(d), o.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), o.ok_label.empty() ? "OK" : o.ok_label.c_str(), GTK_RESPONSE_OK);
  auto* job = new DialogJob{std::move(done), false, true};
  g_signal_connect(d, "response", G_CALLBACK(on_dialog_response), job);
  gtk_widget_show(d);
}

namespace {

// One drag of files out of a window; the toplevel is the drag source so the
// web view's own drags stay untouched.
struct DragJob {
  GtkWidget* source = nullptr;
  std::vector<std::string> uris;
  GdkPixbuf* icon = nullptr;
  ServiceDone done;
  bool data_taken = false;
  bool failed = false;
  std::vector<gulong> handlers;
};

void drag_begin(GtkWidget*, GdkDragContext* context, gpointer data) {
  auto* job = static_cast<DragJob*>(data);
  if (job->icon != nullptr) gtk_drag_set_icon_pixbuf(context, job->icon, 0, 0);
}

void drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
  auto* job = static_cast<DragJob*>(data);
  std::vector<gchar*> uris;
  for (auto& u : job->uris) uris.push_back(u.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(selection, uris.data());
  job->data_taken = true;
}

gboolean drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer data) {
  static_cast<DragJob*>(data)->failed = true;
  return FALSE;
}

void finish_drag(DragJob* job, Reply reply) {
  for (gulong id : job->handlers) g_signal_handler_disconnect(job->source, id);
  if (job->icon != nullptr) g_object_unref(job->icon);
  job->done(std::move(reply));
  delete job;
}

void drag_end(GtkWidget*, GdkDragContext*, gpointer data) {
  auto* job = static_cast<DragJob*>(data);
  bool dropped = job->data_taken && !job->failed;
  finish_drag(job, Reply::ok({{"result", dropped ? "dropped" : "cancelled"}}));
}

}  // namespace

void GtkHost::start_drag(const std::string& window, const std::vector<std::string>& paths,
                         const std::string& icon, ServiceDone done) {
  Window* w = impl_->find(window);
  if (w == nullptr) {
    done(Reply::fail("window not found"));
    return;
  }
  auto* job = new DragJob;
  job->source = GTK_WIDGET(w->window);
  job->done = std::move(done);
  for (const auto& p : paths) {
    if (gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr)) {
      job->uris.emplace_back(uri);
      g_free(uri);
    }
  }
  if (!icon.empty()) job->icon = gdk_pixbuf_new_from_file_at_size(icon.c_str(), 96, 96, nullptr);
  job->handlers = {
      g_signal_connect(job->source, "drag-begin", G_CALLBACK(drag_begin), job),
      g_signal_connect(job->source, "drag-data-get", G_CALLBACK(drag_data_get), job),
      g_signal_connect(job->source, "drag-failed", G_CALLBACK(drag_failed), job),
      g_signal_connect(job->source, "drag-end", G_CALLBACK(drag_end), job),
  };
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  GdkDragContext* context = gtk_drag_begin_with_coordinates(
      job->source, targets, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE), 1, nullptr, -1, -1);
  gtk_target_list_unref(targets);
  if (context == nullptr) finish_drag(job, Reply::fail("the drag could not start"));
}

}  // namespace bm
