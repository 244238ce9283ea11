// The async runtime's two pools: blocking work never waits behind other
// blocking work, and a shutdown drops what is queued.
#include "base/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace bm {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, BlockingWorkSentRightAfterALongOneRunsBeforeItEnds) {
  Runtime runtime(2);
  // Rounds make the race between a woken thread and the next post likely.
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::promise<void> warmed;
    runtime.spawn_blocking([&warmed] { warmed.set_value(); });
    warmed.get_future().wait();  // one idle thread waits in the pool now

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> quick;
    runtime.spawn_blocking([released] { released.wait(); });
    runtime.spawn_blocking([&quick] { quick.set_value(); });
    bool answered = quick.get_future().wait_for(10s) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(answered) << "the second task waited behind the first";
  }
}

TEST(Runtime, ShutdownDropsQueuedWorkAndWaitsOnlyForWhatRuns) {
  Runtime runtime(1);
  std::promise<void> started;
  std::atomic<bool> stop{false};
  std::atomic<int> ran_after{0};
  runtime.spawn([&] {
    started.set_value();
    while (!stop) std::this_thread::sleep_for(1ms);
  });
  started.get_future().wait();
  for (int i = 0; i < 5; ++i) runtime.spawn([&ran_after] { ++ran_after; });
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(50ms);
    stop = true;
  });
  EXPECT_TRUE(runtime.shutdown(30s));
  stopper.join();
  EXPECT_EQ(ran_after.load(), 0);
  // Work posted after the shutdown is dropped as well.
  runtime.spawn([&ran_after] { ++ran_after; });
  runtime.spawn_blocking([&ran_after] { ++ran_after; });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ran_after.load(), 0);
}

TEST(Runtime, ShutdownGivesUpOnWorkThatDoesNotEnd) {
  auto runtime = std::make_unique<Runtime>(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  runtime->spawn_blocking([&started, released] {
    started.set_value();
    released.wait();
  });
  started.get_future().wait();
  EXPECT_FALSE(runtime->shutdown(50ms));
  release.set_value();
  runtime.reset();  // joins once the work has ended
}

}  // namespace
}  // namespace bm
