#pragma once
// SSH connections that carry SFTP: connecting with the host-key check,
// logging in by key or by the keychain password, starting the SFTP session,
// and the cache that keeps one session per connection id.
#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "net/net_registry.h"

namespace bm::net {

// One open SFTP session and the SSH connection under it; closing it ends both.
class SshSession {
 public:
  SshSession(ssh_session ssh, sftp_session sftp) : ssh_(ssh), sftp_(sftp) {}
  ~SshSession();
  SshSession(const SshSession&) = delete;
  SshSession& operator=(const SshSession&) = delete;

  ssh_session ssh() const { return ssh_; }
  sftp_session sftp() const { return sftp_; }

 private:
  ssh_session ssh_;
  sftp_session sftp_;
};

// A lock granted in the order it was asked for, so a long queue of commands
// on one connection cannot starve an early one.
class FairLock {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    uint64_t ticket = next_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }
  void unlock() {
    std::lock_guard guard(mutex_);
    ++serving_;
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t next_ = 0;
  uint64_t serving_ = 0;
};

// A cached session and its lock: a command holds the lock from its first
// SFTP request to its last, so commands on one connection take turns.
struct SharedSession {
  explicit SharedSession(std::unique_ptr<SshSession> s) : session(std::move(s)) {}
  FairLock lock;
  std::unique_ptr<SshSession> session;
};

// Seconds a connect, the handshake or one SFTP request may take.
inline constexpr long kSshTimeoutSeconds = 10;

Result<std::unique_ptr<SshSession>> ssh_connect(const NetConfig& config);
// The cached session of the connection, or a new one (then cached).
Result<std::shared_ptr<SharedSession>> get_or_connect_session(const std::string& conn_id);

// Where host keys met for the first time are recorded (mode 0600), in the
// application data folder; ~/.ssh/known_hosts is read as well.
std::string known_hosts_path();

}  // namespace bm::net
