// Every module that has command bodies enters them here.
#include "app/lib.h"

namespace bm {

void register_all_bodies(BodyTable& table) {
  (void)table;
}

}  // namespace bm
