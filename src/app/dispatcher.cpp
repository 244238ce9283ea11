/*
 * Pairs table rows with the bodies modules enter and runs them for invocations. Entering fills one
 * slot per row; dispatch finds the slot, picks the thread from its runs value and answers with
 * what run returns. Bodies are entered before dispatching starts, since the slots have no lock.
 */
#include "app/dispatcher.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace bm {
namespace {

// The responder of an invocation, usable once from any thread.
std::function<void(Reply)> once(std::function<void(Reply)> respond) {
  // The flag is shared because std::function copies its target: every copy of the responder sees
  // the same flag, and exchange lets just the first call through.
  auto used = std::make_shared<std::atomic<bool>>(false);
  return [used, respond = std::move(respond)](Reply reply) {
    if (!used->exchange(true) && respond) respond(std::move(reply));
  };
}

// A module entered a body the table cannot take: say so where developers see it.
void report_refused(std::string_view name) {
  std::fprintf(stderr, "brindlemoss: body for \"%.*s\" refused (unknown or entered twice)\n",
               static_cast<int>(name.size()), name.data());
}

}  // namespace

// Arguments are checked before the state, so a call wrong in both ways reports the argument error.
// Exceptions from either check or from the body become a failed Reply, which keeps them out of the
// runtime's threads.
Reply Dispatcher::run(AppHandle& app, const std::string& window, const Entry& entry,
                      const bm::Json& payload) {
  try {
    auto taken = take_args(entry.row->name, entry.args, payload);
    if (!taken.ok()) return Reply::fail(taken.error());
    if (!entry.row->state.empty() && !app.states().has(entry.row->state)) {
      return Reply::fail("state not managed: " + std::string(entry.row->state));
    }
    CommandContext ctx{app, window};
    return entry.body(ctx, taken.value());
  } catch (const std::exception& e) {
    return Reply::fail("내부 오류: " + std::string(e.what()));
  } catch (...) {
    return Reply::fail("내부 오류");
  }
}

bool Dispatcher::enter(std::string_view name, CommandBody body, bool off_main) {
  const CommandRow* row = find_command_row(name);
  if (row == nullptr || !body) return false;
  auto& slot = entries_[row_index(*row)];
  // The first body entered for a name stays; a second one is refused and changes nothing.
  if (slot) return false;
  // off_main moves only Main rows, to the blocking pool; a Task row stays Task.
  RunsOn runs = off_main && row->runs == RunsOn::Main ? RunsOn::Blocking : row->runs;
  // The argument specs are parsed once here, so calls reuse the parsed form.
  slot = std::make_shared<const Entry>(Entry{row, runs, parse_arg_specs(row->args), std::move(body)});
  return true;
}

void Dispatcher::add(std::string_view name, CommandBody body) {
  if (!enter(name, std::move(body))) report_refused(name);
}

void Dispatcher::add_off_main(std::string_view name, CommandBody body) {
  if (!enter(name, std::move(body), true)) report_refused(name);
}

std::shared_ptr<const Dispatcher::Entry> Dispatcher::entry_for(std::string_view name) const {
  const CommandRow* row = find_command_row(name);
  return row == nullptr ? nullptr : entries_[row_index(*row)];
}

bool Dispatcher::handles(std::string_view name) const { return entry_for(name) != nullptr; }

void Dispatcher::dispatch(AppHandle& app, Invocation inv) const {
  auto respond = once(std::move(inv.respond));
  std::shared_ptr<const Entry> entry = entry_for(inv.name);
  if (!entry) {
    respond(Reply::fail("Command " + inv.name + " not found", "UNKNOWN_COMMAND"));
    return;
  }
  // The work owns the window name, the payload and a share of the entry, because it may run after
  // dispatch has returned. The application handle is held by reference and must outlive it.
  auto work = [&app, entry, window = std::move(inv.window), payload = std::move(inv.args), respond] {
    respond(run(app, window, *entry, payload));
  };
  switch (entry->runs) {
    case RunsOn::Main: work(); break;
    case RunsOn::Task: app.runtime().spawn(std::move(work)); break;
    case RunsOn::Blocking: app.runtime().spawn_blocking(std::move(work)); break;
  }
}

}  // namespace bm
