#pragma once
// Which shell operations ("<family>|<op>") a window may call, by the label of
// the calling window. The program's own commands are not governed here.
#include <string>
#include <string_view>
#include <vector>

namespace bm {

// Glob match where '*' stands for any run of characters (also empty).
bool glob_match(std::string_view pattern, std::string_view text);

class PermissionSet {
 public:
  struct Grant {
    std::vector<std::string> windows;     // glob patterns of labels
    std::vector<std::string> operations;  // "family|op"
  };

  void add(Grant grant) { grants_.push_back(std::move(grant)); }
  bool allows(std::string_view window, std::string_view family, std::string_view op) const;
  size_t operation_count() const;

  // The application's one grant: main, viewer and viewerwin-* windows.
  static PermissionSet application_default();

 private:
  std::vector<Grant> grants_;
};

}  // namespace bm
