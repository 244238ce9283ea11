#include "base/folder_chain.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "base/os_error.h"

namespace bm {
namespace {

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string_view without_trailing_steps(std::string_view path) {
  while (path.size() > 1) {
    if (path.back() == '/') {
      path.remove_suffix(1);
    } else if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
    } else {
      break;
    }
  }
  return path;
}

std::optional<std::string> parent_folder(std::string_view path) {
  path = without_trailing_steps(path);
  if (path.empty() || path == "/") return std::nullopt;
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  if (slash == 0) return std::string("/");
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  return std::string(parent);
}

int make_folder_chain(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (has_nul(path)) return EINVAL;
  // Up from `path` to the first folder that exists, then down making each.
  // Each step is held without trailing "." steps ("a/b/." names "a/b"), so
  // that the folder above it is never one step too high.
  std::vector<std::string> missing{std::string(without_trailing_steps(path))};
  for (;;) {
    if (::mkdir(missing.back().c_str(), 0777) == 0) break;
    int err = errno;
    if (err == EEXIST) {
      if (is_folder(missing.back())) break;
      return EEXIST;
    }
    auto parent = parent_folder(missing.back());
    if (err != ENOENT || !parent || parent->empty()) return err;
    missing.push_back(std::string(without_trailing_steps(*parent)));  // "a/./b": "a/." is "a"
  }
  missing.pop_back();  // made, or already there
  while (!missing.empty()) {
    if (::mkdir(missing.back().c_str(), 0777) != 0) {
      int err = errno;
      if (!(err == EEXIST && is_folder(missing.back()))) return err;
    }
    missing.pop_back();
  }
  return 0;
}

}  // namespace bm
