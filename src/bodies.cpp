// Every module that has command bodies enters them here.
#include "app/lib.h"
#include "fsops/fsops.h"

namespace bm {

void register_all_bodies(BodyTable& table) {
  register_fsops_commands(table);
}

}  // namespace bm
