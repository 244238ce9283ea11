#pragma once
// Calls a module's command bodies the way the dispatcher does: the arguments
// are taken and checked against the command's row of the table first.
#include <functional>
#include <string>

#include "base/arg_reader.h"
#include "app/command_table.h"
#include "fsops/recording_table.h"
#include "support/fake_app.h"

namespace bm::test {

class BodyCaller {
 public:
  explicit BodyCaller(const std::function<void(ModuleSetup&)>& enter) { enter(table_); }

  Reply call(const std::string& name, const Json& payload = Json::object()) {
    const CommandRow* row = find_command_row(name);
    if (row == nullptr || table_.bodies.count(name) == 0) return Reply::fail("Command " + name + " not found");
    auto taken = take_args(name, parse_arg_specs(row->args), payload);
    if (!taken) return Reply::fail(taken.message());
    CommandContext context{app_, "main"};
    return table_.bodies.at(name)(context, taken.value());
  }
  // The application the bodies see (its states and recorded events).
  FakeApp& app() { return app_; }

 private:
  RecordingTable table_;
  FakeApp app_;
};

// The reply's error text, or "<ok: value>" so a failed expectation shows both.
inline std::string error_of(const Reply& reply) {
  return reply.is_error() ? reply.error : "<ok: " + reply.json_dump() + ">";
}

}  // namespace bm::test
