// Each module enters exactly the bodies the command table gives its folder,
// and the states the table's rows name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/setup.h"

namespace bm {
namespace {

// Stands in for the real setup and keeps only what the tests compare: the names of bodies and
// states, and a count of exit handlers. The functions passed in are dropped without being run.
class RecordingSetup : public ModuleSetup {
 public:
  void add(std::string_view name, CommandBody) override { bodies.emplace_back(name); }
  void on_exit(std::function<void()>) override { ++exit_work; }
  std::vector<std::string> bodies;
  std::vector<std::string> states;
  int exit_work = 0;

 protected:
  void add_state(std::string_view name, std::function<void(StateStore&)>) override {
    states.emplace_back(name);
  }
};

TEST(Modules, EveryBodyIsEnteredByTheModuleItsRowNames) {
  size_t entered = 0;
  for (const Module& module : app_modules()) {
    RecordingSetup setup;
    module.setup(setup);
    for (const auto& name : setup.bodies) {
      const CommandRow* row = find_command_row(name);
      // Must be an ASSERT, because the next line dereferences the row.
      ASSERT_NE(row, nullptr) << module.folder << " enters " << name;
      EXPECT_EQ(row->module, module.folder) << name;
    }
    entered += setup.bodies.size();
  }
  // Without this, an empty module list or modules that enter no bodies would pass with nothing
  // compared.
  EXPECT_GT(entered, 0u);
}

TEST(Modules, EveryStateARowNamesIsEnteredOnce) {
  // A multiset keeps repeats, so a state entered by two modules counts 2 and fails below; a plain
  // set would hide it.
  std::multiset<std::string> states;
  for (const Module& module : app_modules()) {
    RecordingSetup setup;
    module.setup(setup);
    states.insert(setup.states.begin(), setup.states.end());
  }
  for (const auto& state : states) EXPECT_EQ(states.count(state), 1u) << state;
  for (const auto& row : command_rows()) {
    // Rows without a state have nothing to look up.
    if (row.state.empty()) continue;
    EXPECT_EQ(states.count(std::string(row.state)), 1u) << row.name;
  }
}

TEST(Modules, FoldersAreDistinct) {
  std::set<std::string_view> folders;
  // insert() returns false in `second` when the folder is already in the set, so the repeated
  // folder is the one reported.
  for (const Module& module : app_modules()) EXPECT_TRUE(folders.insert(module.folder).second) << module.folder;
}

}  // namespace
}  // namespace bm
