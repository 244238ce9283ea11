#pragma once
// The desktop host on GTK 3 + WebKitGTK: the application's windows with
// their web views, the page, local-file and board-image schemes, the
// command channel of each page and the delivery of events to every window.
#include <map>
#include <memory>
#include <string>

#include "shell/dialog_service.h"
#include "shell/pages.h"
#include "shell/window_service.h"
#include "webui/context.h"

namespace bm {

class ShellCore;

// The scheme of the application's own pages ("bmapp://localhost/index.html").
inline constexpr const char* kPageScheme = "bmapp";
inline constexpr const char* kFileScheme = "bmfile";
inline constexpr const char* kBoardImageScheme = "purimg";

class GtkHost : public WindowService, public DialogService, public DragService {
 public:
  // Call after gtk_init succeeded, on the main thread. Pages are served with
  // `page_policy` as their content-security policy.
  explicit GtkHost(ShellCore& core, std::string page_policy = content_security_policy());
  ~GtkHost() override;

  // Opens a window from the context's configuration; empty or an error.
  std::string open_window(const WindowConfig& config);

  std::vector<std::string> labels() override;
  std::optional<WindowInfo> info(const std::string& label) override;
  bool act(const std::string& label, WindowAction action) override;
  bool set_size(const std::string& label, int width, int height) override;
  bool set_position(const std::string& label, int x, int y) override;
  bool set_zoom(const std::string& label, double zoom) override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<std::pair<int, int>> cursor_position() override;
  std::string create(const NewWindow& wanted) override;

  void open(const std::string& window, const FileDialogOptions& options, ServiceDone done) override;
  void save(const std::string& window, const FileDialogOptions& options, ServiceDone done) override;
  void message(const std::string& window, const MessageOptions& options, ServiceDone done) override;

  void start_drag(const std::string& window, const std::vector<std::string>& paths,
                  const std::string& icon, ServiceDone done) override;

  struct Window;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm
