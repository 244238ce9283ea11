#pragma once
// Putting a verified update in place of the running program.
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace bm {

// The program's file as it was when the process started (the link
// /proc/self/exe names the old, deleted file once an update replaced it).
// The first call reads it; the shell makes that call at start.
const std::filesystem::path& executable_path();

// Puts `bytes` in place of the file `target`: a temporary file in the same
// folder, written whole, flushed and given the old file's mode, then renamed
// over it, so the old program stays whole until the new one is in place. On
// any failure the temporary file is removed and `target` is untouched. A
// folder the user may not write in (a system package) answers a message
// saying so.
Status replace_executable(const std::filesystem::path& target, std::string_view bytes);

}  // namespace bm
