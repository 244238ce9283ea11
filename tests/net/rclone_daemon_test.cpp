#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "net/rclone.h"

extern char** environ;

namespace bm {
namespace {

TEST(RcloneDaemon, StoppingWithoutADaemonDoesNothing) {
  stop_rclone_daemon();
  EXPECT_FALSE(rclone_daemon_port().has_value());
}

TEST(RcloneDaemon, StoppingKillsReapsAndClosesTheChildsPipes) {
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  char sleep_prog[] = "sleep", forever[] = "600";
  char* argv[] = {sleep_prog, forever, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
  ::close(out[1]);
  record_rclone_daemon(RcloneDaemon{pid, 5572, -1, out[0], -1});
  EXPECT_EQ(rclone_daemon_port(), 5572);

  stop_rclone_daemon();
  EXPECT_FALSE(rclone_daemon_port().has_value());
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);  // already reaped: no child left
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(::fcntl(out[0], F_GETFD), -1);  // the pipe was closed
  stop_rclone_daemon();                     // a second stop finds nothing
}

}  // namespace
}  // namespace bm
