#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <mutex>

namespace bm {
namespace {

std::filesystem::path fresh_dir() {
  std::string tmpl = ::testing::TempDir() + "/bm-instance-XXXXXX";
  return std::filesystem::path(::mkdtemp(tmpl.data())) / "instance";
}

TEST(SingleInstance, LaterLaunchHandsItsArgumentsToTheFirst) {
  auto dir = fresh_dir();
  auto first = SingleInstance::acquire(dir, {"bm"}, "/");
  ASSERT_EQ(first.role, SingleInstance::Role::Primary) << first.error;
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> got_argv;
  std::string got_cwd;
  first.instance->listen([&](std::vector<std::string> argv, std::string cwd) {
    std::lock_guard lock(m);
    got_argv = std::move(argv);
    got_cwd = std::move(cwd);
    cv.notify_all();
  });

  auto later = SingleInstance::acquire(dir, {"bm", "/L=/tmp", "한글 인자"}, "/home/someone");
  EXPECT_EQ(later.role, SingleInstance::Role::HandedOver) << later.error;
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !got_argv.empty(); }));
  EXPECT_EQ(got_argv, (std::vector<std::string>{"bm", "/L=/tmp", "한글 인자"}));
  EXPECT_EQ(got_cwd, "/home/someone");
}

TEST(SingleInstance, ReleasedLockLetsTheNextLaunchBecomeFirst) {
  auto dir = fresh_dir();
  auto first = SingleInstance::acquire(dir, {"bm"}, "/");
  ASSERT_EQ(first.role, SingleInstance::Role::Primary);
  first.instance->release();
  auto next = SingleInstance::acquire(dir, {"bm"}, "/");
  EXPECT_EQ(next.role, SingleInstance::Role::Primary) << next.error;
}

}  // namespace
}  // namespace bm
