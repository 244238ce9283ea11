// Folder watching on real folders: what is noticed, what is not, replacing
// and stopping watchers.
#include "watcher/watcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/dispatch_support.h"
#include "app/temp_env.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::outcome;
using test::write_file;

class Watching : public ::testing::Test {
 protected:
  // Registers the commands before any test calls them by name. The subfolder is made before a
  // watch starts, so its creation adds no event to a test's counts.
  Watching() {
    register_watcher(dispatcher);
    fs::create_directories(dir.path() / "sub");
  }
  // Asking a panel without a watcher to stop is harmless, so the loop needs no record of what a
  // test started. Panels 0 to 3 cover the ones on which the tests here start a watch.
  ~Watching() override {
    // Stop every watcher before the application handle goes.
    for (int panel = 0; panel < 4; ++panel) unwatch(panel);
  }

  Reply watch(int panel, const std::string& path) {
    return test::call(dispatcher, app, "watch_dir", {{"panel", panel}, {"path", path}});
  }
  Reply unwatch(int panel) { return test::call(dispatcher, app, "unwatch", {{"panel", panel}}); }

  // Counts over the whole test, since recorded events are not cleared between steps. Callers
  // therefore take a count before a change and compare with it afterwards.
  size_t count_for(int panel) const {
    size_t n = 0;
    for (auto& e : app.events_named("fs-changed")) n += e["panel"] == panel;
    return n;
  }
  // True once `panel` has more than `before` events, within a second.
  bool heard(int panel, size_t before) const {
    // Events come from a watcher's own thread, so the count is polled until a deadline. The steady
    // clock keeps a change of the system time from stretching or cutting the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
      if (count_for(panel) > before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Waits a little for events that should not come.
  bool silent(int panel, size_t before) const {
    // Absence cannot be polled for, so the whole wait is spent before the count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return count_for(panel) == before;
  }

  // Members are destroyed in reverse order, so the folder is removed only after the registry,
  // dispatcher and application handle are gone.
  test::TempDir dir;
  test::FakeApp app;
  Dispatcher dispatcher;
  // Must stay below `app`, which this initialiser uses. The application's states and the test
  // share one registry, so a test can call settle() and watches() on the object the commands work
  // with.
  std::shared_ptr<WatchRegistry> registry = [this] {
    auto r = std::make_shared<WatchRegistry>();
    app.states().manage(r);
    return r;
  }();
};

TEST_F(Watching, CreateRenameWriteAndDeleteEachYieldAnEventWithThePathAsGiven) {
  // The trailing slash shows that the event repeats the caller's string and not a normalised form
  // of it.
  const std::string given = dir.path().string() + "/";
  ASSERT_EQ(outcome(watch(0, given)), "ok: null");
  // The count is taken before the write; taken after, it could already include the event and
  // heard() would wait for another.
  size_t before = count_for(0);
  write_file(dir.path() / "a.txt", "x");
  ASSERT_TRUE(heard(0, before));
  const bm::Json first = app.events_named("fs-changed").back();
  EXPECT_EQ(first["panel"], 0);
  EXPECT_EQ(first["path"], given);
  EXPECT_GE(first["news"].get<uint64_t>(), 1u);

  before = count_for(0);
  fs::rename(dir.path() / "a.txt", dir.path() / "b.txt");
  EXPECT_TRUE(heard(0, before));
  before = count_for(0);
  std::ofstream(dir.path() / "b.txt", std::ios::app) << "more";
  EXPECT_TRUE(heard(0, before));
  before = count_for(0);
  fs::remove(dir.path() / "b.txt");
  EXPECT_TRUE(heard(0, before));
}

// A listing settles the notices already queued: every change made before it
// is sent by the time it has its number, numbered up to that number, and a
// later change gets a higher one.
TEST_F(Watching, SettlingSendsQueuedNoticesBeforeAnsweringTheirLastNumber) {
  ASSERT_EQ(outcome(watch(0, dir.path().string())), "ok: null");
  // Repeated because the watcher's thread and settle() compete for the same notices, and one round
  // might meet only one order of the two.
  for (int round = 0; round < 50; ++round) {
    const size_t before = count_for(0);
    write_file(dir.path() / ("f" + std::to_string(round)), "x");
    const uint64_t settled = registry->settle();
    // Checked with no waiting, unlike heard(): the event has to be there already when settle()
    // returns.
    ASSERT_GT(count_for(0), before) << "round " << round;
    EXPECT_LE(app.events_named("fs-changed").back()["news"].get<uint64_t>(), settled);
  }
  // Drains what the rounds left behind, so that the next event can only come from the file written
  // below.
  const uint64_t settled = registry->settle();
  const size_t before = count_for(0);
  write_file(dir.path() / "later", "x");
  ASSERT_TRUE(heard(0, before));
  EXPECT_GT(app.events_named("fs-changed").back()["news"].get<uint64_t>(), settled);
}

TEST_F(Watching, AChangeInASubfolderIsNotNoticed) {
  ASSERT_EQ(outcome(watch(0, dir.path().string())), "ok: null");
  size_t before = count_for(0);
  // Creating and removing a file inside "sub" leaves the entries of the watched folder itself
  // unchanged, and the watch does not reach further down.
  write_file(dir.path() / "sub" / "inner.txt", "x");
  fs::remove(dir.path() / "sub" / "inner.txt");
  EXPECT_TRUE(silent(0, before));
}

TEST_F(Watching, TwoPanelsOnOneFolderBothHearIt) {
  ASSERT_EQ(outcome(watch(0, dir.path().string())), "ok: null");
  ASSERT_EQ(outcome(watch(1, dir.path().string())), "ok: null");
  // Each panel has its own count, so an event sent to only one of them fails the test.
  size_t left = count_for(0);
  size_t right = count_for(1);
  write_file(dir.path() / "both.txt", "x");
  EXPECT_TRUE(heard(0, left));
  EXPECT_TRUE(heard(1, right));
}

TEST_F(Watching, ALinkIsWatchedAtItsTargetAndReportedAsGiven) {
  fs::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
  const std::string given = (dir.path() / "link").string();
  ASSERT_EQ(outcome(watch(2, given)), "ok: null");
  size_t before = count_for(2);
  // The write goes through the real folder, not the link, so it is heard only if the watch sits on
  // the target. The event must still carry the link's path.
  write_file(dir.path() / "sub" / "x", "x");
  ASSERT_TRUE(heard(2, before));
  EXPECT_EQ(app.events_named("fs-changed").back()["path"], given);
}

TEST_F(Watching, ReplacingOrUnwatchingStopsTheOldWatcher) {
  fs::create_directory(dir.path() / "other");
  ASSERT_EQ(outcome(watch(0, dir.path().string())), "ok: null");
  ASSERT_EQ(outcome(watch(0, (dir.path() / "other").string())), "ok: null");
  // Counted after the second watch has replaced the first. A passing silent() leaves this count
  // valid, so it serves for the new folder as well.
  size_t before = count_for(0);
  write_file(dir.path() / "old-folder.txt", "x");
  EXPECT_TRUE(silent(0, before));
  write_file(dir.path() / "other" / "new-folder.txt", "x");
  EXPECT_TRUE(heard(0, before));

  EXPECT_EQ(outcome(unwatch(0)), "ok: null");
  EXPECT_FALSE(registry->watches(0));
  before = count_for(0);
  write_file(dir.path() / "other" / "after.txt", "x");
  EXPECT_TRUE(silent(0, before));
  EXPECT_EQ(outcome(unwatch(0)), "ok: null");  // no watcher: still null
}

TEST_F(Watching, AMissingFolderFailsAndKeepsThePreviousWatcher) {
  ASSERT_EQ(outcome(watch(3, dir.path().string())), "ok: null");
  // The new folder has to be opened before the old watcher is given up, or this failure would
  // leave panel 3 with none.
  EXPECT_EQ(outcome(watch(3, (dir.path() / "missing").string())),
            "폴더 감시 실패: No such file or directory (os error 2)");
  size_t before = count_for(3);
  write_file(dir.path() / "still.txt", "x");
  EXPECT_TRUE(heard(3, before));
  // 256 is one more than a u8 can hold, so the argument is refused although the folder exists.
  EXPECT_EQ(outcome(watch(256, dir.path().string())),
            "invalid args `panel` for command `watch_dir`: invalid value: integer `256`, expected u8");
}

TEST(WatchFolder, AnOverflowingQueueStillYieldsAnEvent) {
  // The system queues at most max_queued_events notices and then one
  // overflow notice; that one must count as a change too.
  test::TempDir dir;
  std::atomic<int> changes{0};
  std::atomic<bool> entered{false};
  std::atomic<bool> block{true};
  // The callback runs on the watcher's thread and stays in its loop while `block` is set, so no
  // further notices are handled meanwhile. The flags are atomic because both threads use them.
  auto watcher = watch_folder(dir.path().string(), [&] {
    entered = true;
    while (block) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++changes;
  });
  ASSERT_TRUE(watcher);
  // Stays at 16384 if the system's value cannot be read.
  int limit = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  // One notice (a new folder) holds the watcher's thread in its callback...
  fs::create_directory(dir.path() / "a");
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // ...while renames back and forth (two notices each) overflow the queue.
  for (int i = 0; i < limit / 2 + 50; ++i) {
    // With a limit of 16384 the loop runs 8242 times, and two renames of two notices each make
    // 32968, well over what the queue holds.
    fs::rename(dir.path() / "a", dir.path() / "b");
    fs::rename(dir.path() / "b", dir.path() / "a");
  }
  block = false;
  // One call for the new folder, one for each queued notice and one for the overflow: 16386 with a
  // limit of 16384.
  const int expected = 1 + limit + 1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (changes < expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Leaves time for surplus calls to show up, since the count must match exactly.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(changes.load(), expected);
}

TEST(WatchFolder, ReleasingTheWatcherEndsItsCallbacks) {
  test::TempDir dir;
  std::atomic<int> changes{0};
  auto watcher = watch_folder(dir.path().string(), [&] { ++changes; });
  ASSERT_TRUE(watcher);
  // Overwriting the result with an error destroys the watcher it held. The count is read only
  // after that, so a call made before the release does not matter.
  watcher = Error::msg("released");
  int after_release = changes.load();
  write_file(dir.path() / "f", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(changes.load(), after_release);
}

}  // namespace
}  // namespace bm
