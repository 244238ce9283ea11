#pragma once
#include <string>
#include <string_view>

#include "base/module_setup.h"
#include "base/result.h"

namespace bm {

// The clipboard: clipboard_seq, read_clipboard, save_clip_file and the
// stash they share.
void register_clipboard(ModuleSetup& setup);

// The bytes to write for a file named `name`: images are kept in the format
// the name's extension (.png, .jpg/.jpeg, .webp, any letter case) asks for;
// every other name takes the bytes as they are.
Result<std::string> clip_bytes_for_name(std::string_view name, std::string bytes);

}  // namespace bm
