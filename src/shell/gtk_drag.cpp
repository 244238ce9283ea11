// Dragging: files dragged out of a window to other programs, and files
// dropped onto a window reported to its page with their paths.
#include "shell/gtk_host_parts.h"

namespace bm {

// The web view asks for a drag's data while it moves over it; the file
// list is kept so that a drop can be reported to the page with its paths.
void GtkHost::Impl::on_drag_data(GtkWidget*, GdkDragContext* context, int, int,
                                  GtkSelectionData* data, guint, guint, gpointer user) {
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

gboolean GtkHost::Impl::on_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint,
                                gpointer user) {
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
