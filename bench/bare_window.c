/* The yardstick of the window's start: a bare WebKitGTK window of the same
 * size loading one heading from a string, nothing else. It prints, as wall
 * clock milliseconds since 1970 on stdout, when the view was created, when its
 * load finished and when the first frame after that was painted (measured in
 * the page as the window's own page measures "both panels drawn": a frame,
 * then a task), and ends. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

static const char kPage[] = "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
                            "<body><h1>bare window</h1></body></html>";

/* The first frame's wall clock time, reported by the page itself. */
static const char kPainted[] =
    "return await new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => "
    "resolve(performance.timeOrigin + performance.now()))));";

static double wall_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static void on_painted(GObject* view, GAsyncResult* result, gpointer loop) {
  GError* error = NULL;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != NULL) {
    printf("painted %.1f\n", jsc_value_to_double(value));
    g_object_unref(value);
  } else {
    printf("no paint: %s\n", error != NULL ? error->message : "no answer");
    g_clear_error(&error);
  }
  fflush(stdout);
  g_main_loop_quit(loop);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer loop) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("loaded %.1f\n", wall_ms());
  fflush(stdout);
  webkit_web_view_call_async_javascript_function(view, kPainted, -1, NULL, NULL, NULL, NULL, on_painted, loop);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1320, 840);
  GtkWidget* view = webkit_web_view_new();
  printf("view %.1f\n", wall_ms());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), loop);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, NULL);
  gtk_widget_show_all(window);
  g_main_loop_run(loop);
  gtk_widget_destroy(window);
  g_main_loop_unref(loop);
  return 0;
}
