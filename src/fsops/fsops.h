#pragma once
#include "base/module_setup.h"

namespace bm {

// The local file operations: listing, information, copy, move, delete,
// rename, create, links and attributes; text, hex, comments and tags,
// decomposed names, drives; recent files and project shortcuts.
void register_fsops(ModuleSetup& setup);
// The content commands alone (text, hex, comments and tags, decomposed
// names, drives), part of register_fsops.
void register_content_commands(ModuleSetup& setup);

}  // namespace bm
