#include "desktop/launch.h"

#include <cstdlib>

#include "base/utf8.h"

namespace bm {

std::string home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0' || !is_valid_utf8(home)) return "/";
  return home;
}

void register_launch_commands(ModuleSetup& table) {
  table.add("home_dir", [](CommandContext&, const Args&) { return Reply::ok(home_dir()); });
}

}  // namespace bm
