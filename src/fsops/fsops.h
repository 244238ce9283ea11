#pragma once
#include "app/command.h"

namespace bm {

// Enters the local file operations' command bodies.
void register_fsops_commands(BodyTable& table);
// Text, hex, comments and tags, decomposed names, drives.
void register_content_commands(BodyTable& table);

}  // namespace bm
