// A program other than ours that files are dragged to in the window tests:
// a GTK window at a given place that takes text/uri-list, prints the
// targets a drop offered and each URI it received, and ends.
//   drop_target <x> <y> <width> <height>   (needs a display)
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace {

void on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  std::printf("READY\n");
  std::fflush(stdout);
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, int, int, guint, gpointer) {
  for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    std::printf("OFFERED %s\n", name);
    g_free(name);
  }
  std::fflush(stdout);
  return FALSE;  // the default handler asks for the data
}

void on_data(GtkWidget*, GdkDragContext*, int, int, GtkSelectionData* data, guint, guint, gpointer) {
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** u = uris; u != nullptr && *u != nullptr; ++u) std::printf("DROPPED %s\n", *u);
  g_strfreev(uris);
  std::printf("DONE\n");
  std::fflush(stdout);
  // Lets the drag's source hear the drop finished before this ends.
  g_timeout_add(500, [](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: drop_target <x> <y> <width> <height> (with a display)\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drop target");
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  gtk_window_set_default_size(GTK_WINDOW(window), std::atoi(argv[3]), std::atoi(argv[4]));
  GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(window, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_timeout_add_seconds(120, [](gpointer) -> gboolean {
    std::fprintf(stderr, "drop_target: no drop in time\n");
    std::exit(1);
  }, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
