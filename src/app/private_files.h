#pragma once
// Files the application keeps for itself in its private temporary folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm {

// Moves the private temporary folder out of the way at once and deletes the
// moved copy on a detached thread, never following a symbolic link. A link
// standing in the folder's place is removed itself. Errors are ignored.
void clean_private_temp_dir();

// The private temporary folder, created (mode 0700) and checked; an error
// text ("<system error> (os error N)") when it cannot be used.
Result<std::filesystem::path> private_temp_folder();

// Nanoseconds since 1970 (0 before it), for names unique per call.
uint64_t nanos_since_epoch();

}  // namespace bm
