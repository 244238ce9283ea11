#pragma once
// The windows of the application as the shell's built-in operations see
// them. Sizes and positions are physical pixels. The GTK host implements it
// with real windows; the loopback host keeps a headless stand-in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace bm {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowInfo {
  std::string label;
  std::string title;
  Rect inner;  // client area
  Rect outer;  // with the frame
  double scale = 1.0;
  bool maximized = false, minimized = false, fullscreen = false, focused = false;
  bool visible = true, decorated = false, resizable = true, always_on_top = false;
  bool maximizable = true, minimizable = true, closable = true, enabled = true;
};

struct MonitorInfo {
  std::string name;
  Rect area;  // physical pixels
  double scale = 1.0;
};

struct NewWindow {
  std::string label;
  std::string url;  // page path of the application ("viewerwin.html?path=…")
  std::string title;
  int width = 800;  // logical pixels
  int height = 600;
  bool center = false;
};

enum class WindowAction {
  Minimize, Maximize, Unmaximize, ToggleMaximize, Close, Center, Show, Hide, Focus,
  StartDragging, ToggleDevtools
};

class WindowService {
 public:
  virtual ~WindowService() = default;
  virtual std::vector<std::string> labels() = 0;
  virtual std::optional<WindowInfo> info(const std::string& label) = 0;
  // False when the window does not exist.
  virtual bool act(const std::string& label, WindowAction action) = 0;
  virtual bool set_size(const std::string& label, int width, int height) = 0;
  virtual bool set_position(const std::string& label, int x, int y) = 0;
  virtual bool set_zoom(const std::string& label, double zoom) = 0;
  virtual std::vector<MonitorInfo> monitors() = 0;
  virtual std::optional<std::pair<int, int>> cursor_position() = 0;
  // Empty on success, else the error text.
  virtual std::string create(const NewWindow& wanted) = 0;
};

// Windows without a display: a table of their last requested state. Like
// real windows they report moves and resizes (`window-moved` {label,x,y},
// `window-resized` {label,width,height}) through `notify`.
class HeadlessWindows : public WindowService {
 public:
  using Notify = std::function<void(const std::string& label, const std::string& event,
                                    const bm::Json& payload)>;
  HeadlessWindows();
  void set_notify(Notify notify) { notify_ = std::move(notify); }
  std::vector<std::string> labels() override;
  std::optional<WindowInfo> info(const std::string& label) override;
  bool act(const std::string& label, WindowAction action) override;
  bool set_size(const std::string& label, int width, int height) override;
  bool set_position(const std::string& label, int x, int y) override;
  bool set_zoom(const std::string& label, double zoom) override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<std::pair<int, int>> cursor_position() override;
  std::string create(const NewWindow& wanted) override;

 private:
  WindowInfo* find(const std::string& label);
  void report_change(const WindowInfo& before, const WindowInfo& after);
  std::vector<WindowInfo> windows_;
  Notify notify_;
};

}  // namespace bm
