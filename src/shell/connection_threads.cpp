/*
 * Runs each connection on a detached thread of its own and counts the live ones, so that
 * shutdown() can wait for the count to fall to zero. The free function walks the process's
 * descriptor table and shuts the sockets accepted on one port, which wakes threads blocked on
 * them.
 */
#include "shell/connection_threads.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <thread>

namespace bm {

void ConnectionThreads::enqueue(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  // Counted before the thread starts, so shutdown() cannot see zero while this connection has yet
  // to run.
  ++live_;
  std::thread([this, fn = std::move(fn)] {
    try {
      fn();
    } catch (...) {
      // One connection never takes the server down.
    }
    std::lock_guard lock(mutex_);
    if (--live_ == 0) idle_.notify_all();
  }).detach();
}

void ConnectionThreads::shutdown() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return live_ == 0; });
}

namespace {

int local_port(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.ss_family != AF_INET) return -1;
  return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

bool has_peer(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
}

}  // namespace

void shut_accepted_connections(int port) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
    int sock = static_cast<int>(fd);
    // The listening socket has the same local port but no peer, so it is left alone.
    if (local_port(sock) == port && has_peer(sock)) ::shutdown(sock, SHUT_RDWR);
  }
  ::closedir(dir);
}

}  // namespace bm
