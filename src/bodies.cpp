// Every module that has command bodies enters them here.
#include "app/app_commands.h"
#include "app/lib.h"

namespace bm {

void register_all_bodies(BodyTable& table) {
  register_app_commands(table);
}

}  // namespace bm
