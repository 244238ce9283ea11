#pragma once
// Native open/save dialogs and message boxes. Answers arrive through the
// callback, on the main thread: open → null | path | [paths]; save → null |
// path; message → true when the user confirmed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/reply.h"

namespace bm {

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
  using Done = std::function<void(Reply)>;
  virtual ~DialogService() = default;
  virtual void open(const std::string& window, const FileDialogOptions& options, Done done) = 0;
  virtual void save(const std::string& window, const FileDialogOptions& options, Done done) = 0;
  virtual void message(const std::string& window, const MessageOptions& options, Done done) = 0;
};

// Without a display nobody can choose: every dialog answers as cancelled.
class HeadlessDialogs : public DialogService {
 public:
  void open(const std::string&, const FileDialogOptions&, Done done) override {
    done(Reply::ok(nullptr));
  }
  void save(const std::string&, const FileDialogOptions&, Done done) override {
    done(Reply::ok(nullptr));
  }
  void message(const std::string&, const MessageOptions&, Done done) override {
    done(Reply::ok(false));
  }
};

}  // namespace bm
