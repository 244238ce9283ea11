/*
 * Keeps at most one rclone remote-control daemon recorded at a time and sends it JSON calls over
 * loopback HTTP. A call locks the daemon record, reuses the recorded daemon or starts and polls a
 * new one, copies its port and credentials, and posts its request after releasing the lock.
 * Changing the program path stops the daemon, so the next call starts one from the new path. The
 * version and remote-list queries bypass the daemon: each runs the program briefly and reads its
 * output.
 */
#include "net/rclone.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "base/os_error.h"
#include "base/run_program.h"
#include "base/utf8.h"
#include "http/http_client.h"

namespace bm {
namespace {

constexpr std::chrono::seconds kRequestTimeout{30};
// A daemon that accepts but never answers must not hold the start for
// 100 full request time-outs.
constexpr std::chrono::seconds kPollTimeout{2};
// With the default pause of 100 ms, a daemon whose port refuses at once gets about 10 s to come up
// (100 × 100 ms); if each poll used its full 2 s, the wait would be about 210 s.
constexpr int kPollAttempts = 100;
// A short run (version, remote list) is stopped after this long.
constexpr std::chrono::seconds kShortRunTimeout{60};

const char kDaemonExited[] = "rclone rcd 데몬이 곧바로 종료되었습니다 — rclone 버전·설정을 확인하세요.";
const char kDaemonSilent[] = "rclone rcd 데몬이 응답하지 않습니다 (시간 초과).";

// Has its own mutex, taken while the record's mutex is already held when a daemon starts. Code
// holding this one must therefore not go on to lock the record.
struct ProgramPath {
  std::mutex mutex;
  std::string value = "rclone";
};

ProgramPath& program_path() {
  static ProgramPath path;
  return path;
}

// What a caller needs of the running daemon, copied out of the record.
struct Daemon {
  pid_t pid = -1;
  uint16_t port = 0;
  std::string user;
  std::string password;
};

struct DaemonRecord {
  std::mutex mutex;
  // Tested alone before `process` is dereferenced, so neither may be set or cleared without the
  // other.
  std::optional<Daemon> child;
  std::optional<RunningProgram> process;  // set together with `child`

  void forget() {
    child.reset();
    process.reset();  // stops it when it still runs
  }
};

DaemonRecord& daemon_record() {
  static DaemonRecord record;
  return record;
}

// Atomic because it is set without the record's lock; a new value takes effect at the next pause,
// even in a start that is already polling.
std::atomic<int64_t> g_poll_interval_ms{100};

// No user agent of its own: the daemon is ours, on loopback.
SharedHttpClient& rc_client() {
  static SharedHttpClient client("", kRequestTimeout);
  return client;
}

// 32 letters and digits from the system's random source.
std::string random_token() {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[32];
  size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked for, so each round continues after those
    // already received.
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  std::string token;
  // 62 is the alphabet's length without its terminating zero: byte 200 gives index 14, the letter
  // 'o'.
  for (unsigned char b : bytes) token += alphabet[b % 62];
  return token;
}

Result<uint16_t> free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error::msg("빈 포트를 찾을 수 없습니다: " + os_error_text(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then reads back which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int err = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // Saved before close, which may overwrite errno.
    err = errno;
  }
  ::close(fd);
  if (err != 0) return Error::msg("빈 포트를 찾을 수 없습니다: " + os_error_text(err));
  return ntohs(addr.sin_port);
}

Status spawn_daemon(const std::string& program, DaemonRecord& record, Daemon& d) {
  // Our environment without remote-control settings of its own, plus the
  // credentials of this start.
  ProgramOptions options;
  options.environment = environment_with({"RCLONE_RC_USER=" + d.user, "RCLONE_RC_PASS=" + d.password}, {"RCLONE_RC_"});
  auto started = RunningProgram::start(program, {"rcd", "--rc-addr", "127.0.0.1:" + std::to_string(d.port)}, options);
  if (!started) {
    return Error::msg("rclone를 실행할 수 없습니다 (" + utf8_lossy(program) + "): " + started.message() +
                      " — PATH에 두거나 설정에서 rclone 경로를 지정하세요.");
  }
  d.pid = started.value().pid();
  // The pid has to be read before this move, and `d` copied into the record after the pid is
  // filled in, so that the caller and the record both hold it.
  record.process = std::move(started.value());
  record.child = d;
  return {};
}

HttpRequest rc_request(const Daemon& d, std::string_view operation) {
  HttpRequest request;
  request.post = true;
  request.url = "http://127.0.0.1:" + std::to_string(d.port) + "/" + std::string(operation);
  request.basic_auth = std::make_pair(d.user, d.password);
  request.direct = true;
  return request;
}

// A refused connection, a time-out and a status outside 200–299 all count as not ready yet, and
// the caller simply polls again.
bool answers_ready(const HttpClient& client, const Daemon& d) {
  HttpRequest request = rc_request(d, "rc/noop");
  request.timeout = kPollTimeout;
  HttpResponse response = client.send(request);
  return response.answered() && response.status >= 200 && response.status <= 299;
}

// Under the record's lock: the running daemon, started and polled when none.
Result<Daemon> running_daemon(DaemonRecord& record, const HttpClient& client) {
  if (record.child) {
    // A daemon that ended since the last call is forgotten here, and a replacement starts below
    // with a new port and new credentials.
    if (!record.process->has_ended()) return *record.child;
    record.forget();
  }
  std::string program = rclone_program_path();
  auto port = free_loopback_port();
  if (!port) return port.error();
  Daemon d;
  d.port = port.value();
  d.user = random_token();
  d.password = random_token();
  if (auto started = spawn_daemon(program, record, d); !started) return started.error();
  for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
    if (answers_ready(client, d)) return d;
    // Checked in every round, so a daemon that exits during its start is reported after the
    // current poll instead of after all the attempts.
    if (record.process->has_ended()) {
      record.forget();
      return Error::msg(kDaemonExited);
    }
    // sleep_for resumes after a signal with the time left.
    std::this_thread::sleep_for(std::chrono::milliseconds(g_poll_interval_ms.load()));
  }
  return Error::msg(kDaemonSilent);
}

// The body is parsed before the status is examined, because a failed operation explains itself in
// JSON: status 500 with {"error":"x"} answers "x", while the same status without a string "error"
// answers the generic text. A body that is not JSON is an error even with status 200.
Result<Json> read_reply(const HttpResponse& response) {
  if (response.failure == HttpFailure::NotSent || response.failure == HttpFailure::NoResponse) {
    return Error::msg("rclone RC 호출 실패: " + response.error);
  }
  if (!response.answered()) return Error::msg("rclone 응답을 해석할 수 없습니다: " + response.error);
  Json value;
  try {
    value = Json::parse(response.body);
  } catch (const std::exception& e) {
    return Error::msg(std::string("rclone 응답을 해석할 수 없습니다: ") + e.what());
  }
  if (response.status >= 200 && response.status <= 299) return value;
  if (value.is_object() && value.contains("error") && value["error"].is_string()) {
    return Error::msg(value["error"].get<std::string>());
  }
  return Error::msg("rclone RC 오류");
}

}  // namespace

Result<Json> rclone_rc_call(std::string_view operation, const Json& params) {
  auto client = rc_client().get();
  if (!client) return Error::msg("rclone RC 호출 실패: " + client.message());
  Daemon d;
  {
    DaemonRecord& record = daemon_record();
    std::lock_guard lock(record.mutex);
    auto running = running_daemon(record, *client.value());
    if (!running) return running.error();
    // The copy lets the lock go before the request is sent, so a long operation does not hold up
    // other calls. Stopping the daemon does not wait for requests under way either.
    d = running.value();
  }
  HttpRequest request = rc_request(d, operation);
  request.headers.push_back({"Content-Type", "application/json"});
  // Invalid UTF-8 in a parameter is replaced in the output; the default handler would throw
  // instead.
  request.body = params.dump(-1, ' ', false, Json::error_handler_t::replace);
  return read_reply(client.value()->send(request));
}

std::string rclone_program_path() {
  ProgramPath& path = program_path();
  std::lock_guard lock(path.mutex);
  return path.value;
}

// Blank text restores the default "rclone".
void set_rclone_program_path(std::string_view text) {
  std::string trimmed(trim_space(text));
  if (trimmed.empty()) trimmed = "rclone";
  {
    ProgramPath& path = program_path();
    std::lock_guard lock(path.mutex);
    // An unchanged path returns here, before the stop, so the running daemon is kept.
    if (path.value == trimmed) return;
    path.value = std::move(trimmed);
  }
  // Called once the path's lock is released: a starting daemon takes the record's lock first and
  // the path's second, so holding both here in reverse order could deadlock.
  stop_rclone_daemon();
}

void stop_rclone_daemon() {
  DaemonRecord& record = daemon_record();
  std::lock_guard lock(record.mutex);
  record.forget();
}

// Answers from the record alone, without starting a daemon or checking that the process still
// runs. It waits for the lock while another thread is starting one.
std::optional<RcloneDaemonView> rclone_daemon_view() {
  DaemonRecord& record = daemon_record();
  std::lock_guard lock(record.mutex);
  if (!record.child) return std::nullopt;
  return RcloneDaemonView{record.child->pid, record.child->port};
}

void set_rclone_poll_interval(std::chrono::milliseconds interval) { g_poll_interval_ms = interval.count(); }

// Takes one name per line, without its trailing colons, and skips blank lines: "a:\n\nb::" gives
// "a" and "b".
std::vector<std::string> parse_listremotes(std::string_view text) {
  std::vector<std::string> names;
  size_t start = 0;
  // `<=` admits the empty rest after a final newline; it adds no name, and the missing next
  // newline ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    line = trim_space(line);
    while (!line.empty() && line.back() == ':') line.remove_suffix(1);
    if (!line.empty()) names.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

namespace {

struct CapturedRun {
  std::string out;
  std::string err;
  bool success = false;
};

// A short run of the program: both outputs read, stopped when it runs too long.
Result<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args) {
  ProgramOptions options;
  options.timeout = kShortRunTimeout;
  auto run = run_program(program, args, options);
  if (!run) return run.error();
  // Only a run that could not start or was stopped is an error here; a failing exit status is
  // passed on in `success` for the caller to judge.
  if (run.value().stopped()) return Error::msg("시간 초과로 중단했습니다");
  return CapturedRun{std::move(run.value().out), std::move(run.value().err), run.value().succeeded()};
}

}  // namespace

Result<std::string> rclone_version_line() {
  std::string program = rclone_program_path();
  auto run = run_captured(program, {"version"});
  if (!run) return Error::msg("rclone를 찾을 수 없습니다 (" + utf8_lossy(program) + "): " + run.message());
  std::string out = utf8_lossy(run.value().out);
  // Without a newline, find answers npos and substr takes the whole output.
  std::string line = out.substr(0, out.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (out.empty()) line = "rclone";
  return std::string(trim_space(line));
}

Result<std::vector<std::string>> rclone_remote_names() {
  std::string program = rclone_program_path();
  auto run = run_captured(program, {"listremotes"});
  if (!run) {
    return Error::msg("rclone 리모트 목록을 가져올 수 없습니다 (" + utf8_lossy(program) + "): " + run.message());
  }
  // The program ran but failed, so its own error output becomes the message.
  if (!run.value().success) return Error::msg(std::string(trim_space(utf8_lossy(run.value().err))));
  return parse_listremotes(utf8_lossy(run.value().out));
}

}  // namespace bm
