#pragma once
// Retrying an operation with administrator rights: this platform has no such
// mechanism, so the command only explains that.
#include "base/command.h"

namespace bm {

Reply elevated_op(CommandContext& ctx, const Args& args);

}  // namespace bm
