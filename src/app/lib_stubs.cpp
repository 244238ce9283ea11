// Placeholder bodies until the dispatcher and the setup step are built.
#include "app/lib.h"

namespace bm {

void setup_app(AppHandle&) {}

void invoke_handler(AppHandle&, Invocation inv) {
  inv.respond(Reply::fail("Command " + inv.name + " not found"));
}

void on_second_instance(AppHandle&, std::vector<std::string>, std::string) {}

}  // namespace bm
