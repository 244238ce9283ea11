/*
 * Walks PATH from left to right, testing one candidate per folder, and stops at the first regular
 * file we may execute.
 */
#include "base/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bm {

namespace fs = std::filesystem;

bool is_executable_file(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> program_on_search_path(std::string_view name) {
  const char* search = std::getenv("PATH");
  if (search == nullptr) return std::nullopt;
  std::string_view rest(search);
  while (true) {
    const size_t colon = rest.find(':');
    // For the last folder `colon` is npos, and substr then takes the whole rest.
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty()) {
      const fs::path candidate = fs::path(std::string(folder)) / std::string(name);
      if (is_executable_file(candidate)) {
        std::error_code ignored;
        const fs::path absolute = fs::absolute(candidate, ignored);
        // Matters for a relative folder in PATH; if the conversion fails, the candidate is
        // returned as found.
        return absolute.empty() ? candidate : absolute;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace bm
