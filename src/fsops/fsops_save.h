#pragma once
// Saving a whole file for the user without ever leaving it half written.
#include <string>
#include <string_view>

#include "fsops/fsops_result.h"

namespace bm::fsops {

// Writes `bytes` to a temporary file beside `path`, flushes it, gives it the
// old file's mode (0666 less the umask for a new file) and renames it into
// place; a symbolic link is written through to its target. Where the folder
// cannot take a new file, or the file has other hard links, it is written in
// place. A failure answers the system's text alone; the old file stays whole
// whenever the temporary file was used.
Status save_file(const std::string& path, std::string_view bytes);

}  // namespace bm::fsops
