#pragma once
// Calls a command through a dispatcher and waits for its one reply.
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "app/dispatcher.h"
#include "support/fake_app.h"

namespace bm::test {

inline Reply call(const Dispatcher& dispatcher, AppHandle& app, const std::string& name,
                  bm::Json args = bm::Json::object()) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto reply = promise->get_future();
  dispatcher.dispatch(app, Invocation{"main", name, std::move(args),
                                      [promise](Reply r) { promise->set_value(std::move(r)); }});
  if (reply.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    return Reply::fail("no reply");
  }
  return reply.get();
}

// The text of an error reply, or "ok: <json>" for a value.
inline std::string outcome(const Reply& r) {
  if (r.is_error()) return r.error;
  if (r.kind == Reply::Kind::Bytes) return "bytes";
  return "ok: " + r.value.dump();
}

}  // namespace bm::test
