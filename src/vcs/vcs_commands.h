#pragma once
#include "app/command.h"

namespace bm {

// Enters the version-control commands (git and svn working copies).
void register_vcs_commands(BodyTable& table);

}  // namespace bm
