// The shell core's main loop.
#include "shell/shell_core.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "webui/context.h"

namespace bm {
namespace {

std::unique_ptr<ShellCore> fresh_core() {
  auto built = create_app_context();
  return std::make_unique<ShellCore>(std::move(*built.context), [](AppHandle&, Invocation) {}, 1);
}

// exit() may come before the loop runs, while it starts or while it runs;
// each time the loop ends. (A quit that came while the loop was starting
// used to be lost, and the loop then ran for ever.)
TEST(ShellCoreLoop, ExitAtAnyMomentEndsTheLoop) {
  for (int round = 0; round < 300; ++round) {
    auto core = fresh_core();
    std::promise<void> ended;
    auto done = ended.get_future();
    std::thread loop([&core, &ended] {
      core->run_loop();
      ended.set_value();
    });
    for (int i = 0; i < round % 7; ++i) std::this_thread::yield();
    core->exit(0);
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the loop did not end after exit() (round " << round << ")";
      // The loop still runs on the core: both are left alone.
      loop.detach();
      (void)core.release();
      return;
    }
    loop.join();
  }
}

// Work posted from another thread runs on the thread that runs the loop,
// also when it was posted before the loop started (it used to run at once on
// the posting thread then, beside the main thread's own work).
TEST(ShellCoreLoop, WorkPostedFromAnotherThreadRunsOnTheLoopThread) {
  auto core = fresh_core();
  std::thread::id ran_on;
  std::thread poster([&] {
    core->run_on_main([&] {
      ran_on = std::this_thread::get_id();
      core->exit(0);
    });
  });
  poster.join();
  // Should the work never run, the loop still ends.
  GSource* guard = g_timeout_source_new_seconds(10);
  g_source_set_callback(guard, [](gpointer c) {
    static_cast<ShellCore*>(c)->exit(1);
    return G_SOURCE_REMOVE;
  }, core.get(), nullptr);
  g_source_attach(guard, nullptr);
  core->run_loop();
  g_source_destroy(guard);
  g_source_unref(guard);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace bm
