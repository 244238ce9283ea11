#pragma once
// The table of every command the pages may invoke, built from
// command_table.inc. A row says how to run a command; whether it runs at all
// depends on a module having entered a body for it (see dispatcher.h).
#include <span>
#include <string_view>

namespace bm {

enum class CommandKind { Sync, Async };
// Where the body runs: on the calling (main) thread, on a runtime worker, or
// on the runtime's elastic pool of blocking threads.
enum class RunsOn { Main, Task, Blocking };
struct CommandRow {
  std::string_view name;
  CommandKind kind;
  RunsOn runs;
  std::string_view args;  // "key:type,key:type?" in the order taken
  // The application state the body uses, by its `state_name`; empty when none.
  std::string_view state;
  // The folder under src/ of the module that enters the body.
  std::string_view module;
};

std::span<const CommandRow> command_rows();
// The row named exactly `name` (byte for byte), or nullptr. No allocation,
// no hashing: a length check and a binary search over the sorted rows.
const CommandRow* find_command_row(std::string_view name);
// Position of `row` in command_rows().
size_t row_index(const CommandRow& row);

}  // namespace bm
