#include "net/rclone.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace bm {
namespace {

std::mutex g_mutex;
std::optional<RcloneDaemon> g_daemon;

void close_fd(int fd) {
  if (fd >= 0) ::close(fd);
}

// Kills (a refused kill is ignored), waits for the end, closes the pipes.
void end_daemon(const RcloneDaemon& d) {
  if (d.pid > 0) {
    ::kill(d.pid, SIGKILL);
    int status = 0;
    while (::waitpid(d.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close_fd(d.stdin_fd);
  close_fd(d.stdout_fd);
  close_fd(d.stderr_fd);
}

std::optional<RcloneDaemon> take_daemon() {
  std::lock_guard lock(g_mutex);
  auto d = g_daemon;
  g_daemon.reset();
  return d;
}

}  // namespace

void record_rclone_daemon(RcloneDaemon daemon) {
  std::optional<RcloneDaemon> old;
  {
    std::lock_guard lock(g_mutex);
    old = g_daemon;
    g_daemon = daemon;
  }
  if (old) end_daemon(*old);
}

std::optional<uint16_t> rclone_daemon_port() {
  std::lock_guard lock(g_mutex);
  if (!g_daemon) return std::nullopt;
  return g_daemon->port;
}

void stop_rclone_daemon() {
  if (auto d = take_daemon()) end_daemon(*d);
}

}  // namespace bm
