// The setup step: clears the private temporary folder, publishes the
// application handle and creates the states the modules entered.
#include <atomic>
#include <memory>

#include "app/global_app.h"
#include "app/setup.h"
#include "app/private_files.h"

namespace bm {
namespace {

std::atomic<AppHandle*> g_app{nullptr};

}  // namespace

bool set_global_app_handle(AppHandle& app) {
  AppHandle* none = nullptr;
  return g_app.compare_exchange_strong(none, &app);
}

AppHandle* global_app_handle() { return g_app.load(); }

void setup_app(AppHandle& app) {
  clean_private_temp_dir();
  set_global_app_handle(app);
  create_module_states(app.states());
}

}  // namespace bm
