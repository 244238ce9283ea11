// The application's windows: each a GTK window holding one web view that
// stays on the application's pages, and what the window tells its page.
#include "shell/gtk_host_parts.h"

#include "shell/render_mode.h"

namespace bm {

std::string page_origin() { return std::string(kPageScheme) + "://localhost"; }

std::string page_url(const std::string& page) {
  return page_origin() + (page.rfind('/', 0) == 0 ? "" : "/") + page;
}

bool is_app_uri(const char* uri) {
  return uri != nullptr && std::string_view(uri).rfind(page_origin() + "/", 0) == 0;
}

namespace {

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

// The window's title follows its page's: a viewer window names the file it
// shows as the user steps through the folder.
void follow_title(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  if (title != nullptr && *title != '\0') gtk_window_set_title(GTK_WINDOW(window), title);
}

}  // namespace

std::string GtkHost::Impl::open(const WindowConfig& c) {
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

  WebKitUserContentManager* ucm = channel_for(*win);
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
  g_signal_connect(win->view, "notify::title", G_CALLBACK(follow_title), win->window);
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
bool GtkHost::Impl::make_transparent(GtkWidget* widget) {
  GdkScreen* screen = gtk_widget_get_screen(widget);
  GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
  if (visual == nullptr || !gdk_screen_is_composited(screen)) return false;
  gtk_widget_set_visual(widget, visual);
  gtk_widget_set_app_paintable(widget, TRUE);
  return true;
}

void GtkHost::Impl::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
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
gboolean GtkHost::Impl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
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

void GtkHost::Impl::on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

// Windows without a native frame are still resizable: a press within a
// few pixels of the view's edge starts the window manager's resize.
gboolean GtkHost::Impl::on_view_press(GtkWidget* view, GdkEventButton* event, gpointer data) {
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

// Pages hear their own window move and resize (physical pixels).
gboolean GtkHost::Impl::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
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

gboolean GtkHost::Impl::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* win = static_cast<Window*>(data);
  win->minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
  win->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  return FALSE;
}

// A close request (the window manager's button, Alt+F4, the page's own
// close) first asks the page, which may hold unsaved edits and asks the
// user. A window without a page, or whose page cannot answer, closes.
gboolean GtkHost::Impl::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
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

void GtkHost::Impl::on_close_answer(GObject* view, GAsyncResult* result, gpointer data) {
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

void GtkHost::Impl::on_destroy(GtkWidget*, gpointer data) {
  auto* win = static_cast<Window*>(data);
  Impl* host = win->host;
  if (WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(win->view)) {
    g_signal_handlers_disconnect_by_data(ucm, win);
  }
  if (win->has_page) host->core.page_went_away();
  host->windows.erase(win->label);  // frees win
  if (host->windows.empty()) host->core.exit(0);
}

double GtkHost::Impl::scale(Window& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }

GdkMonitor* GtkHost::Impl::monitor_of(Window& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  GdkDisplay* display = gdk_display_get_default();
  if (gdk != nullptr) return gdk_display_get_monitor_at_window(display, gdk);
  return gdk_display_get_primary_monitor(display);
}

}  // namespace bm
