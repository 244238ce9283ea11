/*
 * Sends commands through the handler to a fully set-up fake app and compares each reply as text.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/setup.h"
#include "dispatch_support.h"

namespace bm {
namespace {

// The handler the shell installs, with the bodies the executable enters.
std::string invoke(AppHandle& app, const std::string& name, bm::Json args) {
  // The reply arrives through a callback, so the promise turns it into a return value. get()
  // blocks until the callback has run, which also keeps the captured `reply` alive long enough.
  std::promise<Reply> reply;
  invoke_handler(app, Invocation{"main", name, std::move(args), [&](Reply r) { reply.set_value(std::move(r)); }});
  return test::outcome(reply.get_future().get());
}

TEST(InvokeHandler, AnswersWithTheBodiesOfTheExecutable) {
  test::FakeApp app;
  setup_app(app);
  EXPECT_EQ(invoke(app, "win_transparency_enabled", {}), "ok: true");
  EXPECT_EQ(invoke(app, "cancel_job", {{"jobId", "j"}}), "ok: null");
  // Command names match by exact case.
  EXPECT_EQ(invoke(app, "Cancel_job", {{"jobId", "j"}}), "Command Cancel_job not found");
}

}  // namespace
}  // namespace bm
