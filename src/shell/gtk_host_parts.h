#pragma once
// The parts of the window host, each in a file of its own: its set-up and
// the window service (gtk_host.cpp), the windows and their signals
// (gtk_windows.cpp), the schemes (gtk_schemes.cpp), the command channel and
// events (gtk_channel.cpp), dialogs (gtk_dialogs.cpp) and dragging
// (gtk_drag.cpp). Only those files include this header.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk_host.h"
#include "shell/media_server.h"
#include "shell/secret.h"
#include "shell/shell_core.h"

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

// The origin of the application's pages, a page's address there, and
// whether an address is one of them.
std::string page_origin();
std::string page_url(const std::string& page);
bool is_app_uri(const char* uri);

struct GtkHost::Impl {
  ShellCore& core;
  std::string page_policy;
  std::string command_key = random_token();  // per run; see gtk_channel.cpp
  WebKitWebContext* context = nullptr;
  std::map<std::string, std::unique_ptr<Window>> windows;
  int sink_id = 0;
  MediaServer media{page_origin()};  // addresses the players can read (media_server.h)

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

  // Schemes (gtk_schemes.cpp): the web context that serves them.
  void make_context();
  static void on_page_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_file_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_board_request(WebKitURISchemeRequest* request, gpointer data);

  // The command channel and events (gtk_channel.cpp).
  WebKitUserContentManager* channel_for(Window& win);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);
  // Runs `script` (an event's delivery) in the top frame of the windows it is for.
  void deliver_event(const std::string& target, const std::string& script);

  // Windows (gtk_windows.cpp).
  std::string open(const WindowConfig& c);
  static bool make_transparent(GtkWidget* widget);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static void on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer);
  static gboolean on_view_press(GtkWidget* view, GdkEventButton* event, gpointer data);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_close_answer(GObject* view, GAsyncResult* result, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  double scale(Window& w);
  GdkMonitor* monitor_of(Window& w);

  // Files dropped onto a window (gtk_drag.cpp).
  static void on_drag_data(GtkWidget*, GdkDragContext* context, int, int, GtkSelectionData* data, guint,
                           guint, gpointer user);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint, gpointer user);
};

}  // namespace bm
