#pragma once
// Runs the commands of the table. Modules enter their bodies through the
// ModuleSetup interface (states and exit work are not the dispatcher's and
// are ignored here); a name without a body answers "Command {name} not
// found" just as an unknown name does.
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_table.h"
#include "base/app_handle.h"
#include "base/arg_reader.h"
#include "base/command.h"
#include "base/invocation.h"
#include "base/module_setup.h"

namespace bm {

class Dispatcher : public ModuleSetup {
 public:
  // Enters `body` for the table's row `name`. False (and nothing entered) for
  // a name the table does not know or a second body for the same name.
  bool enter(std::string_view name, CommandBody body, bool off_main = false);
  // As enter; a refused body is reported on standard error.
  void add(std::string_view name, CommandBody body) override;
  void add_off_main(std::string_view name, CommandBody body) override;

  bool handles(std::string_view name) const;

  // Answers `inv` exactly once: sync rows on the calling thread, async rows
  // on the runtime (worker or blocking pool, as the row says).
  void dispatch(AppHandle& app, Invocation inv) const;

 private:
  struct Entry {
    const CommandRow* row;
    RunsOn runs;
    std::vector<ArgSpec> args;
    CommandBody body;
  };
  std::shared_ptr<const Entry> entry_for(std::string_view name) const;
  // Takes the arguments, checks the state and runs the body on the current
  // thread; never throws.
  static Reply run(AppHandle& app, const std::string& window, const Entry& entry, const bm::Json& payload);
  // One slot per row of the table, by row position.
  std::vector<std::shared_ptr<const Entry>> entries_ = std::vector<std::shared_ptr<const Entry>>(command_rows().size());
};

}  // namespace bm
