#pragma once
// The handler of the board scheme (purimg) that the start-up registers: the
// pictures of the boards open in the board module, answered from the
// blocking pool.
#include "base/app_handle.h"
#include "shell/shell_core.h"

namespace bm {

void serve_board_images(AppHandle& app, const SchemeRequest& request, SchemeDone done);

}  // namespace bm
