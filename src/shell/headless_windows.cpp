/*
 * Plays a window system in memory: windows are plain records in `windows_`, and nothing is drawn.
 * The constructor puts in the "main" window and `create` adds others under unique labels. The
 * changing calls look a record up with `find`, copy it, alter it in place and hand both states to
 * `report_change`, which turns the difference into events. An unknown label gives false or an
 * empty optional.
 */
#include "shell/window_service.h"

#include <algorithm>

namespace bm {
namespace {

const Rect kScreen{0, 0, 1920, 1080};

// Halves the space left over on each axis. A size larger than the screen gives a negative origin:
// width 2000 puts x at (1920 - 2000) / 2 = -40.
Rect centred(int width, int height) {
  return {(kScreen.width - width) / 2, (kScreen.height - height) / 2, width, height};
}

WindowInfo headless_window(const std::string& label, const std::string& title, int w, int h) {
  WindowInfo info;
  info.label = label;
  info.title = title;
  info.inner = centred(w, h);
  // There is no frame here, so outer and inner start equal, and the later changes keep them in
  // step.
  info.outer = info.inner;
  info.focused = true;
  return info;
}

}  // namespace

HeadlessWindows::HeadlessWindows() {
  // Centred on the 1920 by 1080 screen, this window starts at x 300, y 120.
  windows_.push_back(headless_window("main", "brindlemoss", 1320, 840));
}

// The pointer leads into `windows_` itself, so writes through it change the stored window. It must
// not be used once that entry is erased.
WindowInfo* HeadlessWindows::find(const std::string& label) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const WindowInfo& w) { return w.label == label; });
  return it == windows_.end() ? nullptr : &*it;
}

std::vector<std::string> HeadlessWindows::labels() {
  std::vector<std::string> out;
  for (const auto& w : windows_) out.push_back(w.label);
  return out;
}

std::optional<WindowInfo> HeadlessWindows::info(const std::string& label) {
  if (auto* w = find(label)) return *w;
  return std::nullopt;
}

// Position is compared on the outer rectangle and size on the inner one. A call that leaves the
// geometry as it was, such as minimizing or setting the same size again, sends nothing.
void HeadlessWindows::report_change(const WindowInfo& before, const WindowInfo& after) {
  if (!notify_) return;
  if (before.outer.x != after.outer.x || before.outer.y != after.outer.y) {
    notify_(after.label, "window-moved",
            {{"label", after.label}, {"x", after.outer.x}, {"y", after.outer.y}});
  }
  if (before.inner.width != after.inner.width || before.inner.height != after.inner.height) {
    notify_(after.label, "window-resized",
            {{"label", after.label}, {"width", after.inner.width}, {"height", after.inner.height}});
  }
}

bool HeadlessWindows::act(const std::string& label, WindowAction action) {
  WindowInfo* w = find(label);
  if (w == nullptr) return false;
  // A copy, not a reference: the switch below writes to the same record, and the comparison needs
  // the old values.
  const WindowInfo before = *w;
  switch (action) {
    case WindowAction::Minimize: w->minimized = true; break;
    case WindowAction::Maximize: w->maximized = true; break;
    case WindowAction::Unmaximize: w->maximized = false; break;
    case WindowAction::ToggleMaximize: w->maximized = !w->maximized; break;
    case WindowAction::Center:
      w->inner = centred(w->inner.width, w->inner.height);
      w->outer = w->inner;
      break;
    case WindowAction::Show: w->visible = true; w->minimized = false; break;
    case WindowAction::Hide: w->visible = false; break;
    case WindowAction::Focus: w->focused = true; break;
    case WindowAction::Close:
      std::erase_if(windows_, [&](const WindowInfo& x) { return x.label == label; });
      break;
    case WindowAction::StartDragging:
    case WindowAction::ToggleDevtools:
      break;
  }
  // After Close, `w` no longer points at this window, so it must not be read.
  if (action != WindowAction::Close) report_change(before, *w);
  return true;
}

bool HeadlessWindows::set_size(const std::string& label, int width, int height) {
  WindowInfo* w = find(label);
  if (w == nullptr) return false;
  const WindowInfo before = *w;
  w->inner.width = w->outer.width = width;
  w->inner.height = w->outer.height = height;
  report_change(before, *w);
  return true;
}

bool HeadlessWindows::set_position(const std::string& label, int x, int y) {
  WindowInfo* w = find(label);
  if (w == nullptr) return false;
  const WindowInfo before = *w;
  w->inner.x = w->outer.x = x;
  w->inner.y = w->outer.y = y;
  report_change(before, *w);
  return true;
}

// The zoom factor is dropped; the result only tells whether the window exists.
bool HeadlessWindows::set_zoom(const std::string& label, double) { return find(label) != nullptr; }

std::vector<MonitorInfo> HeadlessWindows::monitors() { return {{"headless", kScreen, 1.0}}; }

std::optional<std::pair<int, int>> HeadlessWindows::cursor_position() {
  return std::pair{kScreen.width / 2, kScreen.height / 2};
}

// An empty string means success, otherwise the text is the error. Labels must stay unique because
// `find` stops at the first match.
std::string HeadlessWindows::create(const NewWindow& wanted) {
  if (find(wanted.label) != nullptr) return "a window with label `" + wanted.label + "` already exists";
  windows_.push_back(headless_window(wanted.label, wanted.title, wanted.width, wanted.height));
  return {};
}

}  // namespace bm
