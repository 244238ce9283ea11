#pragma once
// Making a folder together with every missing folder above it.
#include <string>

namespace bm {

// Creates `path` and the folders missing above it (mode 0777 before the
// process's mask). 0 when `path` is a folder afterwards (links followed),
// else the system's error number: EEXIST when something other than a folder
// holds one of the names, EINVAL for a path holding a NUL byte.
int make_folder_chain(const std::string& path);

}  // namespace bm
