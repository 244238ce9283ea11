#include "net/net_ssh.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/paths.h"
#include "base/write_atomically.h"
#include "base/keychain.h"
#include "net/net_keys.h"

namespace bm::net {

namespace {

struct SessionFree {
  void operator()(ssh_session s) const {
    if (ssh_is_connected(s)) ssh_disconnect(s);
    ssh_free(s);
  }
};
using SessionPtr = std::unique_ptr<std::remove_pointer_t<ssh_session>, SessionFree>;

struct ChannelFree {
  void operator()(ssh_channel c) const { ssh_channel_free(c); }
};
using ChannelPtr = std::unique_ptr<std::remove_pointer_t<ssh_channel>, ChannelFree>;

struct SftpFree {
  void operator()(sftp_session s) const { sftp_free(s); }
};
using SftpPtr = std::unique_ptr<std::remove_pointer_t<sftp_session>, SftpFree>;

constexpr const char* kRefused = "인증이 거부되었습니다 (사용자 이름/비밀번호/키를 확인하세요)";

std::string connect_failure(const NetConfig& config, const std::string& reason) {
  return "접속할 수 없습니다 (" + config.host + ":" + std::to_string(config.port) + "): " + reason;
}

std::string user_known_hosts() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.ssh/known_hosts";
}

std::mutex& known_hosts_mutex() {
  static std::mutex m;
  return m;
}

// Appends the server's entry to our known_hosts, written whole under a
// temporary name; the file is made 0600 first so the mode carries over.
Status record_host_key(ssh_session s) {
  char* line = nullptr;
  if (ssh_session_export_known_hosts_entry(s, &line) != SSH_OK || line == nullptr) {
    return Error::msg(ssh_get_error(s));
  }
  std::string entry(line);
  ssh_string_free_char(line);
  if (entry.empty() || entry.back() != '\n') entry.push_back('\n');

  std::lock_guard lock(known_hosts_mutex());
  std::string path = known_hosts_path();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream old;
  old << in.rdbuf();
  std::string text = old.str();
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  return write_atomically(path, text + entry);
}

// Trust on first use: a key never seen for this host and port is recorded;
// a key that differs from the known one is refused.
Status check_host_key(ssh_session s) {
  switch (ssh_session_is_known_server(s)) {
    case SSH_KNOWN_HOSTS_OK:
      return {};
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
      return Error::msg(
          "서버의 호스트 키가 알려진 키와 다릅니다. 서버가 바뀌었거나 누군가 접속을 가로채고 있을 수 있습니다 "
          "(알려진 키: " + known_hosts_path() + ")");
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
      return record_host_key(s);
    case SSH_KNOWN_HOSTS_ERROR:
    default:
      return Error::msg(ssh_get_error(s));
  }
}

// libssh's own default ciphers, AES-GCM first where the processor has AES
// instructions: there it costs both ends far less per byte than
// ChaCha20-Poly1305, which stays offered (and first elsewhere). The server
// still picks from this list only what it allows.
const char* cipher_preference() {
  static const bool aes_in_hardware = __builtin_cpu_supports("aes") && __builtin_cpu_supports("pclmul");
  return aes_in_hardware ? "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                           "aes256-ctr,aes192-ctr,aes128-ctr"
                         : "chacha20-poly1305@openssh.com,aes256-gcm@openssh.com,aes128-gcm@openssh.com,"
                           "aes256-ctr,aes192-ctr,aes128-ctr";
}

bool set_options(ssh_session s, const NetConfig& config) {
  unsigned int port = config.port;
  long timeout = kSshTimeoutSeconds;
  int no = 0;
  std::string ours = known_hosts_path();
  std::string users = user_known_hosts();
  return ssh_options_set(s, SSH_OPTIONS_HOST, config.host.c_str()) == SSH_OK &&
         ssh_options_set(s, SSH_OPTIONS_PORT, &port) == SSH_OK &&
         ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout) == SSH_OK &&
         // The connection's own settings decide, not ~/.ssh/config.
         ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no) == SSH_OK &&
         ssh_options_set(s, SSH_OPTIONS_CIPHERS_C_S, cipher_preference()) == SSH_OK &&
         ssh_options_set(s, SSH_OPTIONS_CIPHERS_S_C, cipher_preference()) == SSH_OK &&
         ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, ours.c_str()) == SSH_OK &&
         ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, users.empty() ? ours.c_str() : users.c_str()) == SSH_OK;
}

// The outcome of one authentication exchange, as the message to answer.
Status auth_outcome(ssh_session s, int rc, const char* error_prefix) {
  if (rc == SSH_AUTH_SUCCESS) return {};
  // A connection that ended during the exchange counts as a refusal.
  if (rc == SSH_AUTH_ERROR && ssh_is_connected(s)) return Error::msg(std::string(error_prefix) + ssh_get_error(s));
  return Error::msg(kRefused);
}

Status authenticate(ssh_session s, const NetConfig& config) {
  if (config.auth_type == "key") {
    if (!config.key_path || config.key_path->empty()) return Error::msg("개인키 경로가 비어 있습니다");
    auto key = read_private_key(*config.key_path);
    if (!key) return Error::msg("개인키를 읽을 수 없습니다: " + key.message());
    // libssh signs RSA keys with the strongest hash the server announces.
    int rc = ssh_userauth_publickey(s, config.username.c_str(), key.value().get());
    return auth_outcome(s, rc, "키 인증 실패: ");
  }
  std::string password = keychain_get_password(net_password_service(config.id)).value_or("");
  int rc = ssh_userauth_password(s, config.username.c_str(), password.c_str());
  std::fill(password.begin(), password.end(), '\0');
  return auth_outcome(s, rc, "인증 실패: ");
}

}  // namespace

SshSession::~SshSession() {
  if (sftp_ != nullptr) sftp_free(sftp_);  // also closes and frees its channel
  SessionFree()(ssh_);
}

std::string known_hosts_path() { return (app_data_dir() / "known_hosts").string(); }

Result<std::unique_ptr<SshSession>> ssh_connect(const NetConfig& config) {
  SessionPtr s(ssh_new());
  if (!s) return Error::msg(connect_failure(config, "SSH 세션을 만들 수 없습니다"));
  if (!set_options(s.get(), config)) return Error::msg(connect_failure(config, ssh_get_error(s.get())));
  if (ssh_connect(s.get()) != SSH_OK) return Error::msg(connect_failure(config, ssh_get_error(s.get())));
  if (auto checked = check_host_key(s.get()); !checked) {
    return Error::msg(connect_failure(config, checked.message()));
  }
  if (auto authed = authenticate(s.get(), config); !authed) return authed.error();

  ChannelPtr channel(ssh_channel_new(s.get()));
  if (!channel || ssh_channel_open_session(channel.get()) != SSH_OK) {
    return Error::msg(std::string("채널 열기 실패: ") + ssh_get_error(s.get()));
  }
  if (ssh_channel_request_sftp(channel.get()) != SSH_OK) {
    return Error::msg(std::string("SFTP 하위시스템 요청 실패: ") + ssh_get_error(s.get()));
  }
  SftpPtr sftp(sftp_new_channel(s.get(), channel.get()));
  if (!sftp) return Error::msg(std::string("SFTP 세션 시작 실패: ") + ssh_get_error(s.get()));
  channel.release();  // the SFTP session owns it now
  if (sftp_init(sftp.get()) != SSH_OK) {
    return Error::msg(std::string("SFTP 세션 시작 실패: ") + ssh_get_error(s.get()));
  }
  return std::make_unique<SshSession>(s.release(), sftp.release());
}

Result<std::shared_ptr<SharedSession>> get_or_connect_session(const std::string& conn_id) {
  if (auto cached = cached_session(conn_id)) return cached;
  auto config = lookup_net_config(conn_id);
  if (!config) return config.error();
  auto session = ssh_connect(config.value());
  if (!session) return session.error();
  auto shared = std::make_shared<SharedSession>(std::move(session).value());
  cache_session(conn_id, shared);
  return shared;
}

}  // namespace bm::net
