#include "board/board.h"

#include "board/pur_state.h"

namespace bm {

void register_board(ModuleSetup& setup) { setup.state<PurState>(); }

}  // namespace bm
