/*
 * Lets one process per folder be the running instance and passes later launches to it. acquire
 * tries a file lock: the winner binds a Unix socket, and a launch that finds the lock taken sends
 * its arguments and folder there as JSON and expects "ok" back. listen starts a thread that serves
 * such launches one after another and calls the receiver on that thread. release wakes and joins
 * the thread before it gives up the socket and the lock.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/json.h"
#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/paths.h"

namespace bm {
namespace {

constexpr size_t kMaxMessage = 1 << 20;
// Allowed for each single wait on the peer; the count starts anew for every chunk sent or
// received.
constexpr int kPeerTimeoutMs = 5000;

bool socket_address(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // One byte must stay free for the closing NUL, which the memset has already put there. With
  // Linux's 108-byte sun_path, a path of 107 bytes fits and one of 108 is refused.
  if (path.native().size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.native().size());
  return true;
}

bool wait_fd(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  int r;
  do r = ::poll(&p, 1, timeout_ms);
  while (r < 0 && errno == EINTR);
  // A timeout returns 0 and so counts as failure. A hangup or socket error counts as ready, and
  // the send or recv that follows reports it.
  return r > 0;
}

bool write_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    if (!wait_fd(fd, POLLOUT, kPeerTimeoutMs)) return false;
    // send may take only part of the data, so the loop goes on from `sent`. MSG_NOSIGNAL makes a
    // vanished peer an error return; SIGPIPE could otherwise end the process.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the peer closes its side, within the size and time limits.
std::optional<std::string> read_all(int fd) {
  std::string data;
  char buf[4096];
  for (;;) {
    if (!wait_fd(fd, POLLIN, kPeerTimeoutMs)) return std::nullopt;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.append(buf, static_cast<size_t>(n));
    // Tested after appending: a message of exactly 1,048,576 bytes is kept, one byte more drops
    // it.
    if (data.size() > kMaxMessage) return std::nullopt;
  }
}

int connect_to(const std::filesystem::path& socket_path) {
  sockaddr_un addr;
  if (!socket_address(socket_path, addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The later launch's side.
SingleInstance::Outcome hand_over(const std::filesystem::path& socket_path,
                                  const std::vector<std::string>& argv, const std::string& cwd) {
  // The running instance may hold the lock a moment before it listens.
  int fd = -1;
  // Up to 50 tries with 100 ms after each failure, so about 5 seconds before giving up.
  for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
    fd = connect_to(socket_path);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (fd < 0) return {SingleInstance::Role::Failed, nullptr, "the running instance does not answer"};
  // Arguments and folder are bytes; they travel as reversible text.
  bm::Json encoded_argv = bm::Json::array();
  for (const auto& a : argv) encoded_argv.push_back(encode_path(a));
  bm::Json message = {{"argv", std::move(encoded_argv)}, {"cwd", encode_path(cwd)}};
  bool sent = write_all(fd, message.dump());
  ::shutdown(fd, SHUT_WR);
  // The running instance reads to the end of the stream before it answers, so the sending side has
  // to be shut before this read; otherwise both would wait for each other.
  auto ack = sent ? read_all(fd) : std::nullopt;
  ::close(fd);
  if (!ack || *ack != "ok") {
    return {SingleInstance::Role::Failed, nullptr, "the running instance refused the launch"};
  }
  return {SingleInstance::Role::HandedOver, nullptr, {}};
}

}  // namespace

SingleInstance::Outcome SingleInstance::acquire(const std::filesystem::path& dir,
                                                const std::vector<std::string>& argv,
                                                const std::string& cwd) {
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (!ensure_private_dir(dir)) {
    return {Role::Failed, nullptr, "cannot use the instance folder " + dir.string()};
  }
  auto lock_path = dir / "instance.lock";
  auto socket_path = dir / "instance.sock";
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return {Role::Failed, nullptr, "instance lock: " + os_error_text(errno)};
  // The kernel frees this lock when its holder dies, even in a crash, so a leftover lock file does
  // not block the next start.
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    return hand_over(socket_path, argv, cwd);
  }
  ::unlink(socket_path.c_str());
  // The unlink above clears a socket file left by a crashed run, which would make bind fail. It
  // may happen only with the lock held, or it would cut off a running instance.
  sockaddr_un addr;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !socket_address(socket_path, addr) ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    std::string error = "instance socket: " + os_error_text(errno);
    if (fd >= 0) ::close(fd);
    ::close(lock_fd);
    return {Role::Failed, nullptr, error};
  }
  // The socket already listens here, so launches arriving before listen() starts the thread queue
  // in its backlog.
  return {Role::Primary, std::unique_ptr<SingleInstance>(new SingleInstance(dir, lock_fd, fd)), {}};
}

SingleInstance::SingleInstance(std::filesystem::path dir, int lock_fd, int listen_fd)
    : dir_(std::move(dir)), lock_fd_(lock_fd), listen_fd_(listen_fd) {
  if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::listen(Receiver receiver) {
  receiver_ = std::move(receiver);
  acceptor_ = std::thread([this] { accept_loop(); });
}

void SingleInstance::release() {
  if (wake_pipe_[1] >= 0) {
    char c = 0;
    (void)!::write(wake_pipe_[1], &c, 1);
  }
  // The thread polls these descriptors, so it must end before they are closed; a closed number
  // could soon belong to another file.
  if (acceptor_.joinable()) acceptor_.join();
  for (int* fd : {&listen_fd_, &wake_pipe_[0], &wake_pipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  // The socket file goes before the lock. Once the lock is free, another launch may bind the same
  // name, and a late unlink would remove its socket.
  if (lock_fd_ >= 0) {
    ::unlink((dir_ / "instance.sock").c_str());
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}

void SingleInstance::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    int r = ::poll(fds, wake_pipe_[0] >= 0 ? 2 : 1, -1);
    if (r < 0 && errno == EINTR) continue;
    // The wake byte is tested before accepting, so release ends the loop even while launches are
    // queued.
    if (r < 0 || (fds[1].revents & POLLIN)) return;
    int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    serve_peer(peer);
    ::close(peer);
  }
}

void SingleInstance::serve_peer(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The kernel supplies the peer's user id; a process of another user is dropped without an "ok".
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) return;
  auto data = read_all(fd);
  if (!data) return;
  // With exceptions off, malformed text yields a discarded value, which fails is_object below. A
  // missing key reads as null and fails its type test.
  auto message = bm::Json::parse(*data, nullptr, false);
  if (!message.is_object() || !message["argv"].is_array() || !message["cwd"].is_string()) return;
  std::vector<std::string> argv;
  for (const auto& a : message["argv"]) {
    if (!a.is_string()) return;
    argv.push_back(decode_path(a.get<std::string>()));
  }
  write_all(fd, "ok");
  // The sender reads until accept_loop closes the connection, which happens after this call, so
  // the receiver has to return within the sender's 5-second wait.
  if (receiver_) receiver_(std::move(argv), decode_path(message["cwd"].get<std::string>()));
}

}  // namespace bm
