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

// The folder above `path` ("" for a bare name); none above the root.
std::optional<std::string> parent_folder(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  if (slash == 0) return std::string("/");
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  return std::string(parent);
}

}  // namespace

int make_folder_chain(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (has_nul(path)) return EINVAL;
  // Up from `path` to the first folder that exists, then down making each.
  std::vector<std::string> missing{path};
  for (;;) {
    if (::mkdir(missing.back().c_str(), 0777) == 0) break;
    int err = errno;
    if (err == EEXIST) {
      if (is_folder(missing.back())) break;
      return EEXIST;
    }
    auto parent = parent_folder(missing.back());
    if (err != ENOENT || !parent || parent->empty()) return err;
    missing.push_back(*parent);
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
