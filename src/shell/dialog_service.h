#pragma once
// Native open/save dialogs, message boxes and dragging files out. Answers arrive through the
// callback, on the main thread: open → null | path | [paths]; save → null |
// path; message → true when the user confirmed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/reply.h"

namespace bm {

// How a dialog or a drag hands back its one answer.
using ServiceDone = std::function<void(Reply)>;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogOptions {
  std::string title;
  std::string default_path;
  bool directory = false;
  bool multiple = false;
  std::vector<FileFilter> filters;
};

struct MessageOptions {
  std::string title;
  std::string message;
  std::string kind;  // "info" | "warning" | "error"
  std::string ok_label;
  std::string cancel_label;  // empty: a single button
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual void open(const std::string& window, const FileDialogOptions& options, ServiceDone done) = 0;
  virtual void save(const std::string& window, const FileDialogOptions& options, ServiceDone done) = 0;
  virtual void message(const std::string& window, const MessageOptions& options, ServiceDone done) = 0;
};

// Dragging files out of a window to other programs. Answers when the drag
// ends: {result: "dropped" | "cancelled"}.
class DragService {
 public:
  virtual ~DragService() = default;
  virtual void start_drag(const std::string& window, const std::vector<std::string>& paths,
                          const std::string& icon, ServiceDone done) = 0;
};

// Without a display nobody can choose: every dialog answers as cancelled.
class HeadlessDialogs : public DialogService {
 public:
  void open(const std::string&, const FileDialogOptions&, ServiceDone done) override {
    done(Reply::ok(nullptr));
  }
  void save(const std::string&, const FileDialogOptions&, ServiceDone done) override {
    done(Reply::ok(nullptr));
  }
  void message(const std::string&, const MessageOptions&, ServiceDone done) override {
    done(Reply::ok(false));
  }
};

class HeadlessDrag : public DragService {
 public:
  void start_drag(const std::string&, const std::vector<std::string>&, const std::string&,
                  ServiceDone done) override {
    done(Reply::ok({{"result", "cancelled"}}));
  }
};

}  // namespace bm
