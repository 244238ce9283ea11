#pragma once
// The one way files written for the user reach the disk, so that a crash or
// a full disk never leaves half a file behind.
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace bm {

// Writes `bytes` as the whole content of `path`: into a temporary file in the
// same folder, flushed, given the old file's mode (and owner, where allowed),
// then renamed over the old file. A symbolic link is written through to its
// target, which keeps the link. Where the folder does not let us create the
// temporary file, or the file has more than one hard link (a rename would
// split them), the file is written in place instead. A new file gets the
// mode 0666 less the umask. The error message is the system's error text.
Status write_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace bm
