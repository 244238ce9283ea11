/* Runs one script in JavaScriptCore, the window's script engine, outside any
 * window: page code bundled into one file is timed there without the
 * drawing, the messages and the other work of a page beside it. The script
 * gets print(text) and now() (milliseconds, monotonic).
 *   engine_run <script.js>                                                  */
#include <jsc/jsc.h>
#include <stdio.h>
#include <time.h>

static void print_text(const char* text) {
  puts(text);
  fflush(stdout);
}

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void define(JSCContext* ctx, const char* name, JSCValue* fn) {
  jsc_context_set_value(ctx, name, fn);
  g_object_unref(fn);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: engine_run <script.js>\n");
    return 2;
  }
  gchar* source = NULL;
  gsize length = 0;
  GError* error = NULL;
  if (!g_file_get_contents(argv[1], &source, &length, &error)) {
    fprintf(stderr, "engine_run: %s\n", error->message);
    return 1;
  }
  JSCContext* ctx = jsc_context_new();
  define(ctx, "print", jsc_value_new_function(ctx, "print", G_CALLBACK(print_text), NULL, NULL, G_TYPE_NONE, 1, G_TYPE_STRING));
  define(ctx, "now", jsc_value_new_function(ctx, "now", G_CALLBACK(now_ms), NULL, NULL, G_TYPE_DOUBLE, 0));
  JSCValue* result = jsc_context_evaluate(ctx, source, (gssize)length);
  JSCException* thrown = jsc_context_get_exception(ctx);
  int status = 0;
  if (thrown) {
    gchar* report = jsc_exception_report(thrown);
    fprintf(stderr, "engine_run: %s\n", report);
    g_free(report);
    status = 1;
  }
  g_object_unref(result);
  g_object_unref(ctx);
  g_free(source);
  return status;
}
