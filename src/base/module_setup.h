#pragma once
// How a module joins the application: one function per module,
// `register_<module>(ModuleSetup&)`, enters its command bodies, the
// application states it owns and the work it does when the application
// exits. src/modules.cpp calls each module's function once; nothing else in
// the application names a module.
#include <functional>
#include <memory>
#include <string_view>

#include "base/arg_reader.h"
#include "base/command.h"
#include "base/states.h"

namespace bm {

class ModuleSetup {
 public:
  virtual ~ModuleSetup() = default;

  // The body of the table's row `name`. A command without a body stays out
  // of dispatch and answers "Command {name} not found".
  virtual void add(std::string_view name, CommandBody body) = 0;
  // For a command the table marks synchronous whose body reads or writes
  // large files or waits for a program: same arguments and answers, but the
  // body runs on the blocking pool instead of the main thread.
  virtual void add_off_main(std::string_view name, CommandBody body) { add(name, std::move(body)); }

  // A state the setup step creates with `make`, once, before the first
  // command. T carries `state_name`, the name the command table uses.
  template <NamedState T>
  void state(std::function<std::shared_ptr<T>()> make = [] { return std::make_shared<T>(); }) {
    add_state(T::state_name, [make = std::move(make)](StateStore& states) { states.manage(make()); });
  }

  // The records the module's commands read, from its records.inc.
  void records(std::span<const RecordDecl> declared) { declare_records(declared); }

  // Work done once when the application exits (stopping child processes).
  virtual void on_exit(std::function<void()> work) {}

 protected:
  // Setups that only collect bodies ignore states.
  virtual void add_state(std::string_view name, std::function<void(StateStore&)> create) {}
};

}  // namespace bm
