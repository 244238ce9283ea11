// What the modules entered, collected once: the dispatcher with every body,
// the states the setup step creates and the work done at exit.
#include <functional>
#include <vector>

#include "app/dispatcher.h"
#include "app/setup.h"

namespace bm {
namespace {

// Receives what each module enters, in app_modules order, and sorts it: bodies go to the
// dispatcher, state creators and exit work to lists kept in that order.
class CollectedModules final : public ModuleSetup {
 public:
  CollectedModules() {
    // The members are built before this body runs and the class is final, so a module calling back
    // through ModuleSetup reaches the overrides below.
    for (const Module& module : app_modules()) module.setup(*this);
  }

  void add(std::string_view name, CommandBody body) override { dispatcher_.add(name, std::move(body)); }
  void add_off_main(std::string_view name, CommandBody body) override {
    dispatcher_.add_off_main(name, std::move(body));
  }
  void on_exit(std::function<void()> work) override { exit_work_.push_back(std::move(work)); }

  const Dispatcher& dispatcher() const { return dispatcher_; }
  void create_states(StateStore& states) const {
    for (const auto& create : states_) create(states);
  }
  // The list is not emptied, so a second call would repeat the work.
  void run_exit_work() const {
    for (const auto& work : exit_work_) work();
  }

 protected:
  void add_state(std::string_view, std::function<void(StateStore&)> create) override {
    states_.push_back(std::move(create));
  }

 private:
  Dispatcher dispatcher_;
  std::vector<std::function<void(StateStore&)>> states_;
  std::vector<std::function<void()>> exit_work_;
};

// Module set-up runs on the first call, whichever public function makes it; the language
// guarantees a single construction even when threads race.
const CollectedModules& collected_modules() {
  static const CollectedModules modules;
  return modules;
}

}  // namespace

void create_module_states(StateStore& states) { collected_modules().create_states(states); }

void run_exit_work() { collected_modules().run_exit_work(); }

void invoke_handler(AppHandle& app, Invocation inv) {
  collected_modules().dispatcher().dispatch(app, std::move(inv));
}

}  // namespace bm
