#pragma once
// Programs found as the system finds a bare program name: along the folders
// of the search path (PATH), first come, first served.
#include <filesystem>
#include <optional>
#include <string_view>

namespace bm {

// A regular file (links followed) that we may run.
bool is_executable_file(const std::filesystem::path& path);

// The absolute path of the executable file `name` in the first folder of the
// search path that holds one; nothing when none does or PATH is unset.
// Empty folders of the search path are passed over.
std::optional<std::filesystem::path> program_on_search_path(std::string_view name);

}  // namespace bm
