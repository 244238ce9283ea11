#pragma once
// Finding the Blender program from the path the user set (possibly empty).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace bm {

// The given text trimmed of white space, then of double quotes at both ends.
// Not empty: that path only (a folder stands for the `blender` in it, a
// launcher for the program beside it). Empty: `blender` on the search path,
// then the Windows installation folders and the Steam library. Whatever is
// answered is an executable regular file (links followed); every failure of
// the file system counts as not found.
std::optional<std::filesystem::path> find_blender(std::string_view given);

// The numbers in the name of the folder holding a Blender executable, in
// order ("Blender 4.10" gives 4, 10), for choosing the newest installation.
std::vector<uint32_t> blender_version_key(const std::filesystem::path& executable);

}  // namespace bm
