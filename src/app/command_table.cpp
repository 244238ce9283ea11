/*
 * Builds the command table at compile time from command_table.inc and looks rows up by name. The
 * binary search depends on ascending names, which the static_assert enforces. A row's position
 * also serves as its index, which the dispatcher uses for its slots.
 */
#include "app/command_table.h"

#include <algorithm>
#include <array>

namespace bm {
namespace {

using enum CommandKind;
using enum RunsOn;

// The table writes `None` for a command without a state.
constexpr std::string_view state_of(std::string_view column) { return column == "None" ? "" : column; }

constexpr CommandRow kRows[] = {
#define BM_COMMAND(name, kind, runs, args, state, module) {#name, kind, runs, args, state_of(#state), #module},
#include "app/command_table.inc"
#undef BM_COMMAND
};

constexpr bool rows_sorted() {
  // The strict comparison also fails for equal neighbours, so a repeated name stops the build.
  for (size_t i = 1; i < std::size(kRows); ++i) {
    if (!(kRows[i - 1].name < kRows[i].name)) return false;
  }
  return true;
}
static_assert(rows_sorted(), "command_table.inc must stay sorted by name and free of repeats");

}  // namespace

std::span<const CommandRow> command_rows() { return kRows; }

constexpr size_t shortest_name() {
  size_t n = kRows[0].name.size();
  for (const auto& row : kRows) n = std::min(n, row.name.size());
  return n;
}
constexpr size_t longest_name() {
  size_t n = 0;
  for (const auto& row : kRows) n = std::max(n, row.name.size());
  return n;
}

const CommandRow* find_command_row(std::string_view name) {
  if (name.size() < shortest_name() || name.size() > longest_name()) return nullptr;
  auto it = std::lower_bound(std::begin(kRows), std::end(kRows), name,
                             [](const CommandRow& row, std::string_view n) { return row.name < n; });
  // lower_bound gives the first row not below the name, which may be the next larger one, so
  // equality is still checked.
  if (it == std::end(kRows) || it->name != name) return nullptr;
  return it;
}

// Pointer subtraction needs a reference into kRows itself, such as find_command_row gives; a
// copied row has no valid position.
size_t row_index(const CommandRow& row) { return static_cast<size_t>(&row - kRows); }

}  // namespace bm
