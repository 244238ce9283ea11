#pragma once
// The bodies of the board module's commands and the board scheme's answer.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command.h"
#include "board/pur_state.h"

namespace bm {

Reply open_pur_body(CommandContext& ctx, const Args& args);
Reply close_pur_body(CommandContext& ctx, const Args& args);
Reply canvas_load_body(CommandContext& ctx, const Args& args);
Reply canvas_save_body(CommandContext& ctx, const Args& args);

}  // namespace bm
