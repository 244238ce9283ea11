/*
 * Scans a folder's entries by name prefix alone, without opening a device, and takes a folder that
 * cannot be opened as holding no render node.
 */
#include "base/render_node.h"

#include <dirent.h>

#include <memory>
#include <string_view>

namespace bm {

bool has_render_node(const std::string& dri_dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(dri_dir.c_str()), &closedir);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::string_view(entry->d_name).starts_with("renderD")) return true;
  }
  return false;
}

bool gpu_render_node() {
  static const bool found = has_render_node("/dev/dri");
  return found;
}

}  // namespace bm
