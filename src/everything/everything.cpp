/*
 * Answers both commands, everything_search and everything_list, with one fixed failure, whatever
 * their arguments are.
 */
#include "everything/everything.h"

namespace bm {
namespace {

Reply not_here(CommandContext&, const Args&) { return Reply::fail("Everything은 Windows에서만 지원됩니다"); }

}  // namespace

void register_everything(ModuleSetup& setup) {
  setup.add("everything_search", not_here);
  setup.add("everything_list", not_here);
}

}  // namespace bm
