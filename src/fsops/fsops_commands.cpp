#include "fsops/fsops.h"

namespace bm {

void register_fsops_commands(BodyTable& table) { (void)table; }

}  // namespace bm
