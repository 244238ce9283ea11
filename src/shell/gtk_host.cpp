// The window host: its set-up and the window service (what the pages may ask
// of their windows). Creating windows and their signals: gtk_windows.cpp.
#include "shell/gtk_host_parts.h"

#include <algorithm>
#include <cmath>

namespace bm {

// Carries out requests on the application's windows: a call on an open window looks its label up
// in Impl's map, asks GTK, and answers false or nothing when the label is unknown. GTK counts in
// logical pixels, so info multiplies by the window's scale factor while set_size and set_position
// divide by it. Events go the other way: the bus sink set up here turns each one into a script and
// hands it to deliver_event on the main thread. The destructor removes that sink before it
// destroys the windows, and releases the web context last.
GtkHost::GtkHost(ShellCore& core, std::string page_policy)
    : impl_(std::make_unique<Impl>(core, std::move(page_policy))) {
  impl_->make_context();
  const WindowIcon& icon = core.context().icon;
  // Four bytes a pixel: a 32 by 32 icon must hold exactly 4096. An empty icon of width 0 would
  // pass the size test as 0 == 0, so the width is tested too.
  if (icon.rgba.size() == static_cast<size_t>(icon.width) * icon.height * 4 && icon.width > 0) {
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }
  impl_->sink_id = core.bus().add_sink(
      [impl = impl_.get()](const std::string& target, const std::string& event, const std::string& payload_json) {
        // Written once into a buffer of its final size: a part of a big
        // listing is a large text.
        const std::string head = "window.__bmEvent && window.__bmEvent(" + bm::Json(event).dump() + ", ";
        // The payload goes in unquoted and must already be JSON; the event name is quoted by Json.
        // A page that has not set __bmEvent skips the call.
        std::string script;
        script.reserve(head.size() + payload_json.size() + 2);
        script += head;
        script += payload_json;
        script += ");";
        impl->core.run_on_main([impl, target, script = std::move(script)] { impl->deliver_event(target, script); });
      });
}

GtkHost::~GtkHost() {
  impl_->core.bus().remove_sink(impl_->sink_id);
  // Destroying a window runs on_destroy, which erases its map entry, so the loop takes the first
  // entry anew each time; an iterator kept across the call would dangle.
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
  // A window not yet realized has no GdkWindow and so no known frame; its outer rectangle then
  // stays equal to the inner one.
  i.outer = i.inner;
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    i.outer = {px(frame.x), px(frame.y), px(frame.width), px(frame.height)};
  }
  i.maximized = gtk_window_is_maximized(w->window);
  // This flag and fullscreen are kept up to date by on_window_state from GTK's state events.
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
    // Raises delete-event, so on_delete can ask the page first; gtk_widget_destroy would skip that
    // question.
    case WindowAction::Close: gtk_window_close(win); break;
    case WindowAction::Show: gtk_widget_show(GTK_WIDGET(win)); gtk_window_deiconify(win); break;
    case WindowAction::Hide: gtk_widget_hide(GTK_WIDGET(win)); break;
    case WindowAction::Focus: gtk_window_present(win); break;
    case WindowAction::Center: {
      GdkRectangle area;
      gdk_monitor_get_workarea(impl_->monitor_of(*w), &area);
      int width = 0, height = 0;
      gtk_window_get_size(win, &width, &height);
      // The work area's own origin is added to stay on the window's monitor: an 800 by 600 window
      // in a 1920 by 1040 area at (1920, 0) goes to (2480, 220).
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
  // Fractions are cut off: at scale 2 a width of 1281 becomes 640. A width of 1 would become 0,
  // which GTK refuses, hence the floor of 1.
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
  // NaN, infinity, zero and negative factors are dropped and the old zoom stays; the call still
  // returns true.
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
    // GDK's geometry is logical: 1920 by 1080 at scale 2 is listed as 3840 by 2160. A monitor
    // without a model name is named by its index.
    MonitorInfo info{model ? model : "monitor " + std::to_string(i),
                     {g.x * s, g.y * s, g.width * s, g.height * s}, double(s)};
    // The primary monitor goes to the front; when GDK names none, its own order stands.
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

// Fields not copied here keep WindowConfig's defaults. page_url later puts the application's
// origin before the url, so a web address would only become a path there.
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

}  // namespace bm
