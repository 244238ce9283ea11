#pragma once
// One running instance per user. The first launch takes a lock file and
// listens on a Unix socket beside it; a later launch finds the lock taken,
// sends its argument vector and working folder over the socket, waits for
// the acknowledgement and ends. Peers of another user are refused.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bm {

class SingleInstance {
 public:
  using Receiver = std::function<void(std::vector<std::string> argv, std::string cwd)>;

  enum class Role { Primary, HandedOver, Failed };
  struct Outcome {
    Role role = Role::Failed;
    std::unique_ptr<SingleInstance> instance;  // Primary only
    std::string error;                         // Failed only
  };

  // Becomes the primary instance or hands `argv`/`cwd` to the running one.
  static Outcome acquire(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                         const std::string& cwd);

  ~SingleInstance();
  // Starts accepting later launches; `receiver` runs on the acceptor thread.
  void listen(Receiver receiver);
  // Stops listening and gives the lock up (before a restart's exec).
  void release();

 private:
  SingleInstance(std::filesystem::path dir, int lock_fd, int listen_fd);
  void accept_loop();
  void serve_peer(int fd);

  std::filesystem::path dir_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  Receiver receiver_;
  std::thread acceptor_;
};

}  // namespace bm
