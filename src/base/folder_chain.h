#pragma once
// The folders of a path: the one above it, and making a folder together
// with every missing folder above it.
#include <optional>
#include <string>
#include <string_view>

namespace bm {

// `path` without trailing separators and "." steps; a leading "/" stays.
std::string_view without_trailing_steps(std::string_view path);

// The folder holding the path's final step (trailing separators and "."
// steps ignored); none for "" and "/". A bare name has the empty parent.
std::optional<std::string> parent_folder(std::string_view path);

// Creates `path` and the folders missing above it (mode 0777 before the
// process's mask). 0 when `path` is a folder afterwards (links followed),
// else the system's error number: EEXIST when something other than a folder
// holds one of the names, EINVAL for a path holding a NUL byte.
int make_folder_chain(const std::string& path);

}  // namespace bm
