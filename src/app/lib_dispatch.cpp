// The command handler the shell installs: one dispatcher holding the bodies
// every module entered.
#include "app/dispatcher.h"
#include "app/lib.h"

namespace bm {
namespace {

const Dispatcher& app_dispatcher() {
  static const Dispatcher dispatcher = [] {
    Dispatcher d;
    register_all_bodies(d);
    return d;
  }();
  return dispatcher;
}

}  // namespace

void invoke_handler(AppHandle& app, Invocation inv) { app_dispatcher().dispatch(app, std::move(inv)); }

}  // namespace bm
