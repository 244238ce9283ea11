/*
 * Registers the state that the open and close commands share and binds four command names to their
 * bodies.
 */
#include "board/board.h"

#include "board/pur_commands.h"
#include "board/pur_state.h"

namespace bm {

void register_board(ModuleSetup& setup) {
  setup.state<PurState>();
  setup.add("open_pur", open_pur_body);
  setup.add("close_pur", close_pur_body);
  setup.add("canvas_load", canvas_load_body);
  setup.add("canvas_save", canvas_save_body);
}

}  // namespace bm
