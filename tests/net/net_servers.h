#pragma once
// Real servers on 127.0.0.1 for the remote tests, started once per test
// program and stopped at its end: OpenSSH sshd (its own host key and config
// file, internal-sftp, a password user and a key user) and FTP servers
// (pyftpdlib with scripted listings, vsftpd). Passwords reach the servers
// and chpasswd on standard input, never in an argument vector.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bm::net::test {

namespace fs = std::filesystem;

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string random_text(size_t n) {
  static const char* chars = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string out;
  for (size_t i = 0; i < n; ++i) out.push_back(chars[rd() % 57]);
  return out;
}

// Starts a program; its standard input gets `input`, its output goes to
// `log` (or /dev/null). Answers the pid.
inline pid_t spawn(const std::vector<std::string>& argv, const std::string& input = {},
                   const std::string& log = "/dev/null") {
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  if (rc != 0) {
    ::close(in[1]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  return pid;
}

inline int run(const std::vector<std::string>& argv, const std::string& input = {},
               const std::string& log = "/dev/null") {
  pid_t pid = spawn(argv, input, log);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

inline uint16_t free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool wait_for_port(uint16_t port) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

// A system account for the SSH tests, made once for the machine. Test
// programs (and benchmarks) run side by side and share it, so its password
// is made once too and kept in a file only root reads; everything happens
// under one lock. An empty answer: a key-only account (not locked, since
// sshd refuses locked accounts even for keys).
inline std::string ensure_user(const std::string& name, bool with_password) {
  int lock = ::open("/tmp/bm-net-test-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ::flock(lock, LOCK_EX);
  bool made = false;
  if (::getpwnam(name.c_str()) == nullptr) {
    run({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
         name});
    made = true;
  }
  std::string password;
  if (with_password) {
    std::string secret = "/tmp/bm-net-test-users." + name + ".password";
    password = read_file(secret);
    if (password.empty() || made) {
      password = random_text(20);
      int fd = ::open(secret.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      (void)!::write(fd, password.data(), password.size());
      ::close(fd);
      run({"chpasswd"}, name + ":" + password + "\n");
    }
  } else if (made) {
    run({"usermod", "-p", "*", name});
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return password;
}

inline void chown_tree(const std::string& path, const std::string& user) {
  run({"chown", "-R", user + ":", path});
}

inline const char* kPasswordUser = "bm_sftp_pass";
inline const char* kKeyUser = "bm_sftp_key";

struct SshServer {
  std::string dir;  // keys, config, log
  uint16_t port = 0;
  std::string password;
  pid_t pid = -1;

  // The folder a user's SFTP session starts in.
  std::string home(const std::string& user) const { return dir + "/home/" + user; }
  std::string key(const std::string& name) const { return dir + "/keys/" + name; }

  void start(const std::string& parent) {
    dir = parent + "/sshd";
    fs::create_directories(dir + "/keys");
    fs::create_directories(dir + "/authorized");
    fs::create_directories("/run/sshd");
    password = ensure_user(kPasswordUser, true);
    ensure_user(kKeyUser, false);
    for (const char* user : {kPasswordUser, kKeyUser}) {
      fs::create_directories(home(user));
      chown_tree(home(user), user);
    }
    // sshd wants the folders above its files not writable by others.
    fs::permissions(parent, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_ed25519"});
    make_user_keys();
    port = free_port();
    std::ofstream(dir + "/sshd_config")
        << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << dir << "/host_ed25519\n"
        << "PidFile " << dir << "/sshd.pid\nAuthorizedKeysFile " << dir << "/authorized/%u\n"
        << "StrictModes no\nUsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
        << "PubkeyAuthentication yes\nPermitRootLogin no\nAllowUsers " << kPasswordUser << " " << kKeyUser << "\n"
        << "Subsystem sftp internal-sftp\nForceCommand internal-sftp -d " << dir << "/home/%u\n"
        << "MaxStartups 100\nMaxSessions 100\nLogLevel VERBOSE\n";
    pid = spawn({"/usr/sbin/sshd", "-D", "-e", "-f", dir + "/sshd_config"}, {}, dir + "/sshd.log");
    if (!wait_for_port(port)) throw std::runtime_error("sshd did not start: " + read_file(dir + "/sshd.log"));
  }

  // Keys of every accepted form for the key user, plus one with a pass phrase.
  void make_user_keys() {
    struct Form {
      const char* name;
      std::vector<std::string> args;
    };
    const std::vector<Form> forms = {
        {"ed25519", {"-t", "ed25519"}},
        {"rsa_pem", {"-t", "rsa", "-b", "2048", "-m", "PEM"}},
        {"ecdsa_pkcs8", {"-t", "ecdsa", "-b", "256", "-m", "PKCS8"}},
        {"ecdsa384_openssh", {"-t", "ecdsa", "-b", "384"}},
    };
    std::string authorized;
    for (const auto& form : forms) {
      std::vector<std::string> argv = {"ssh-keygen", "-q", "-N", "", "-C", form.name, "-f", key(form.name)};
      argv.insert(argv.end(), form.args.begin(), form.args.end());
      run(argv);
      authorized += read_file(key(form.name) + ".pub");
    }
    // PuTTY files of three of them, in both format versions.
    for (const char* name : {"ed25519", "rsa_pem", "ecdsa384_openssh"}) {
      for (const char* version : {"2", "3"}) {
        run({"puttygen", key(name), "-O", "private", "--ppk-param", std::string("version=") + version, "-o",
             key(name) + ".v" + version + ".ppk"});
      }
    }
    write_file(key("phrase"), "secret phrase\n");
    run({"puttygen", key("ed25519"), "-O", "private", "--new-passphrase", key("phrase"), "-o", key("encrypted.ppk")});
    std::string tampered = read_file(key("ed25519.v3.ppk"));
    auto at = tampered.find("Private-Lines: 1\n") + 17;
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    write_file(key("tampered.ppk"), tampered);
    run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "secret phrase", "-f", key("encrypted")});
    authorized += read_file(key("encrypted") + ".pub");
    write_file(dir + "/authorized/" + kKeyUser, authorized);
  }

  void stop_server() { stop(pid); }
};

struct FtpServer {
  std::string root;
  uint16_t port = 0;
  std::string user = "ftpuser";
  std::string password;
  pid_t pid = -1;

  // pyftpdlib with the test script beside this file.
  void start(const std::string& parent, const std::string& script) {
    root = parent + "/ftp-root";
    fs::create_directories(root);
    password = random_text(20);
    port = free_port();
    pid = spawn({"/usr/bin/python3", script, std::to_string(port), root, user}, password + "\n",
                parent + "/ftp.log");
    if (!wait_for_port(port)) throw std::runtime_error("pyftpdlib did not start: " + read_file(parent + "/ftp.log"));
  }

  void stop_server() { stop(pid); }
};

// vsftpd with anonymous logins that may write below "pub".
struct VsftpdServer {
  std::string dir;
  uint16_t port = 0;
  pid_t pid = -1;

  std::string root() const { return dir + "/root"; }
  std::string pub() const { return root() + "/pub"; }

  void start(const std::string& parent) {
    dir = parent + "/vsftpd";
    fs::create_directories(pub());
    fs::create_directories(dir + "/empty");
    chown_tree(pub(), "ftp");
    port = free_port();
    std::ofstream(dir + "/vsftpd.conf")
        << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port << "\n"
        << "background=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
        << "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
        << "anon_root=" << root() << "\nno_anon_password=YES\nanon_umask=022\n"
        << "secure_chroot_dir=" << dir << "/empty\nseccomp_sandbox=NO\nxferlog_enable=NO\n"
        << "pasv_enable=YES\nftp_username=ftp\nconnect_from_port_20=NO\n";
    pid = spawn({"/usr/sbin/vsftpd", dir + "/vsftpd.conf"}, {}, dir + "/vsftpd.log");
    if (!wait_for_port(port)) throw std::runtime_error("vsftpd did not start: " + read_file(dir + "/vsftpd.log"));
  }

  void stop_server() { stop(pid); }
};

}  // namespace bm::net::test

namespace bm::net::test {

// Runs `work` with this process's standard output and error going to a
// file, and answers what was written there.
template <class Work>
std::string captured_output(const std::string& file, Work&& work) {
  fflush(stdout);
  fflush(stderr);
  int saved_out = ::dup(1), saved_err = ::dup(2);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  ::close(fd);
  work();
  fflush(stdout);
  fflush(stderr);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  return read_file(file);
}

// True when some process's argument vector holds `text`.
inline bool in_any_argv(const std::string& text) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (read_file(e.path().string() + "/cmdline").find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace bm::net::test
