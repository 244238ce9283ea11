// Running git and svn: spawn, drain, time-out, decode, judge.
#include "vcs/vcsops_runner.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <variant>

#include "base/utf8.h"
#include "base/path_codec.h"
#include "base/os_error.h"
#include "base/spawn.h"
#include "vcs/vcsops_text.h"

extern char** environ;

namespace bm::vcs {

namespace {

using Clock = std::chrono::steady_clock;

const char kTimeoutMessage[] = "시간이 너무 오래 걸려서 멈췄어요. 서버 연결을 확인해 주세요.";
const char kSvnMissing[] =
    "SVN 명령 도구(svn.exe)가 없어요. TortoiseSVN 설치 때 '명령줄 도구(command line client tools)'를 "
    "고르거나, 아래 TortoiseSVN 버튼을 써 주세요.";

// The variables every judged run sets over the application's own. The
// locale is UTF-8 so svn can name files outside ASCII; messages stay English
// for the sentence table. Literal pathspecs keep "a[1].txt" from also
// meaning "a1.txt".
const std::array<std::pair<const char*, const char*>, 4> kFixedEnv = {{
    {"GIT_TERMINAL_PROMPT", "0"},
    {"LC_ALL", "C.UTF-8"},
    {"LANG", "C.UTF-8"},
    {"GIT_LITERAL_PATHSPECS", "1"},
}};

std::vector<std::string> build_environment(bool fixed) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    if (fixed) {
      for (auto& [name, value] : kFixedEnv) {
        std::string_view prefix(name);
        if (entry.size() > prefix.size() && entry.substr(0, prefix.size()) == prefix &&
            entry[prefix.size()] == '=') {
          replaced = true;
        }
      }
    }
    if (!replaced) env.emplace_back(entry);
  }
  if (fixed) {
    for (auto& [name, value] : kFixedEnv) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

struct RawRun {
  std::string out;
  std::string err;
  bool success = false;
};

struct RunFailure {
  enum class Kind { Start, Timeout } kind;
  int os_error = 0;
};

void kill_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // Reaped aside so the caller answers at once.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  bool ok() const { return fds_[0] >= 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_read() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
  }
  void close_write() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// One run: both pipes drained from the start, polled every 40 ms.
std::variant<RawRun, RunFailure> spawn_and_wait(const std::string& program,
                                                const std::vector<std::string>& args,
                                                const std::string& folder, bool fixed_env,
                                                std::optional<int> timeout_s) {
  Pipe out_pipe, err_pipe;
  if (!out_pipe.ok() || !err_pipe.ok()) return RunFailure{RunFailure::Kind::Start, errno};
  if (has_nul(program) || has_nul(folder)) return RunFailure{RunFailure::Kind::Start, EINVAL};
  for (const auto& a : args) {
    if (has_nul(a)) return RunFailure{RunFailure::Kind::Start, EINVAL};
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.write_end(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.write_end(), 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  reset_child_signals(attr, POSIX_SPAWN_SETSID);

  std::vector<std::string> argv_items;
  argv_items.push_back(program);
  argv_items.insert(argv_items.end(), args.begin(), args.end());
  auto argv = pointers(argv_items);
  auto env_items = build_environment(fixed_env);
  auto envp = pointers(env_items);

  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return RunFailure{RunFailure::Kind::Start, rc};
  out_pipe.close_write();
  err_pipe.close_write();

  RawRun run;
  const auto start = Clock::now();
  std::optional<Clock::time_point> exited_at;
  int status = 0;
  std::array<char, 65536> buffer;
  while (true) {
    if (!exited_at) {
      pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        exited_at = Clock::now();
      } else if (r < 0 && errno != EINTR) {
        kill_and_reap(pid);
        return RunFailure{RunFailure::Kind::Timeout, 0};
      }
    }
    const bool drained = out_pipe.read_end() < 0 && err_pipe.read_end() < 0;
    if (exited_at && drained) break;
    // A program that left a child holding its pipes is done all the same.
    if (exited_at && Clock::now() - *exited_at > std::chrono::seconds(2)) break;
    if (!exited_at && timeout_s) {
      auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
      if (elapsed.count() >= *timeout_s) {
        kill_and_reap(pid);
        return RunFailure{RunFailure::Kind::Timeout, 0};
      }
    }
    std::array<pollfd, 2> fds{};
    nfds_t n = 0;
    for (int fd : {out_pipe.read_end(), err_pipe.read_end()}) {
      if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
    }
    int ready = ::poll(n ? fds.data() : nullptr, n, 40);
    if (ready <= 0) continue;
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      Pipe& pipe = fds[i].fd == out_pipe.read_end() ? out_pipe : err_pipe;
      std::string& sink = &pipe == &out_pipe ? run.out : run.err;
      ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sink.append(buffer.data(), static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        pipe.close_read();
      }
    }
  }
  run.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
  std::string out;
  auto unit = [&](size_t i) -> uint32_t {
    auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return little_endian ? (a | (b << 8)) : ((a << 8) | b);
  };
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    uint32_t u = unit(i);
    i += 2;
    uint32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
        cp = 0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00);
        i += 2;
      } else {
        cp = 0xFFFD;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(out, cp);
  }
  if (i < bytes.size()) append_utf8(out, 0xFFFD);
  return out;
}

std::string euc_kr_to_utf8(std::string_view bytes) {
  iconv_t cd = ::iconv_open("UTF-8", "EUC-KR");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_lossy(bytes);
  std::string out;
  std::string input(bytes);
  char* in = input.data();
  size_t in_left = input.size();
  std::array<char, 4096> chunk;
  while (in_left > 0) {
    char* dst = chunk.data();
    size_t dst_left = chunk.size();
    size_t r = ::iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(chunk.data(), chunk.size() - dst_left);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A malformed or cut-off sequence: one replacement, one byte further.
      append_utf8(out, 0xFFFD);
      ++in;
      --in_left;
    }
  }
  ::iconv_close(cd);
  return out;
}

bool starts_with_bytes(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

struct MessageRow {
  std::vector<std::string_view> needles;
  const char* message;
};

const std::vector<MessageRow>& message_rows() {
  static const std::vector<MessageRow> rows = {
      {{"please tell me who you are", "user.email", "user.name"},
       "저장 지점에 남길 이름·메일이 설정되지 않았어요. 아래 칸에 이름과 메일을 넣고 다시 눌러 주세요."},
      {{"authentication failed", "could not read username", "permission denied", "e170001", "e215004",
        "authorization failed"},
       "서버 로그인이 필요해요. git 은 한 번 로그인해 두면 되고, SVN 은 TortoiseSVN 으로 한 번 받기를 해서 "
       "로그인해 주세요."},
      {{"could not resolve host", "unable to access", "e170013", "e731001", "unable to connect",
        "connection timed out"},
       "서버에 연결할 수 없어요. 인터넷이나 VPN 을 확인해 주세요."},
      {{"fetch first", "non-fast-forward", "e155011", "out of date", "e160028"},
       "서버에 다른 사람이 올린 새 저장 지점이 있어요. 먼저 '최신으로 받기'를 해 주세요."},
      {{"mixed-revision", "e195020"},
       "폴더 안 파일들의 시점이 서로 달라요. 먼저 '최신으로 받기'를 한 다음 다시 해 주세요."},
      {{"would be overwritten"},
       "받으려는 파일을 내가 고쳐 둔 상태라 받을 수 없어요. 먼저 저장 지점을 만들거나 되돌려 주세요."},
      {{"conflict", "e155015"},
       "같은 파일을 다른 사람도 고쳤어요(충돌). 아래에서 파일마다 어느 쪽을 쓸지 골라 주세요."},
      {{"nothing to commit", "no changes added"}, "저장할 변경이 없어요."},
      {{"no upstream", "no tracking information"},
       "서버 쪽에 이 브랜치가 아직 없어요. 먼저 '서버에 올리기'를 해 주세요."},
      {{"e155004", "locked", "index.lock"},
       "다른 프로그램이 지금 이 폴더를 쓰고 있어요. 잠시 뒤 다시 해 주세요(SVN 이면 TortoiseSVN 의 "
       "'정리(Clean up)')."},
  };
  return rows;
}

std::optional<std::string> probe_svn() {
  std::vector<std::string> candidates = {"svn"};
  for (const char* variable : {"ProgramFiles", "ProgramW6432"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && is_valid_utf8(value)) {
      candidates.push_back((fs::path(value) / "TortoiseSVN" / "bin" / "svn.exe").string());
    }
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  for (const auto& candidate : candidates) {
    auto run = run_tool(candidate, {"--version", "--quiet"}, temp, kProbeTimeout);
    if (run.ok() && run.value().success) return candidate;
  }
  return std::nullopt;
}

}  // namespace

Result<RawToolOutput> run_tool_raw(const std::string& program, const std::vector<std::string>& args,
                                   const fs::path& folder, int timeout_s) {
  auto outcome = spawn_and_wait(program, args, folder.string(), true, timeout_s);
  if (auto* failure = std::get_if<RunFailure>(&outcome)) {
    if (failure->kind == RunFailure::Kind::Timeout) return Error::msg(kTimeoutMessage);
    return Error::msg("실행하지 못했어요: " + encode_path(program) + "\n\n" + os_error_text(failure->os_error));
  }
  auto& raw = std::get<RawRun>(outcome);
  return RawToolOutput{std::move(raw.out), std::move(raw.err), raw.success};
}

ToolOutput decoded(const RawToolOutput& raw) {
  return ToolOutput{decode_tool_output(raw.out), decode_tool_output(raw.err), raw.success};
}

Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args,
                            const fs::path& folder, int timeout_s) {
  auto raw = run_tool_raw(program, args, folder, timeout_s);
  if (!raw.ok()) return raw.error();
  return decoded(raw.value());
}

Result<std::string> check_tool_output(const ToolOutput& output) {
  if (output.success) return output.out;
  return Error::msg(friendly_vcs_error(output.err + "\n" + output.out));
}

std::string mask_credentials(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t scheme = text.find("://", pos);
    if (scheme == std::string_view::npos) break;
    size_t start = scheme + 3;
    size_t end = start;
    while (end < text.size() && text[end] != '/' && text[end] != '@' && text[end] != '\'' &&
           text[end] != '"' && text[end] != ' ' && text[end] != '\n' && text[end] != '\t') {
      ++end;
    }
    out.append(text.substr(pos, start - pos));
    if (end < text.size() && text[end] == '@' && end > start) {
      out.append("***");
    } else {
      out.append(text.substr(start, end - start));
    }
    pos = end;
  }
  out.append(text.substr(pos));
  return out;
}

std::string friendly_vcs_error(std::string_view raw) {
  const std::string lower = lower_full(raw);
  const char* message = "작업을 끝내지 못했어요.";
  bool found = false;
  for (const auto& row : message_rows()) {
    for (auto needle : row.needles) {
      if (lower.find(needle) != std::string::npos) {
        message = row.message;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  return std::string(message) + "\n\n" + mask_credentials(trim_space(raw));
}

std::string decode_tool_output(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return utf8_lossy(bytes.substr(3));
  if (starts_with_bytes(bytes, "\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), true);
  if (starts_with_bytes(bytes, "\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), false);
  return euc_kr_to_utf8(bytes);
}

Result<std::string> run_git(const fs::path& folder, const std::vector<std::string>& args,
                            int timeout_s) {
  auto run = run_tool(git_program(), args, folder, timeout_s);
  if (!run.ok()) return run.error();
  return check_tool_output(run.value());
}

Result<std::string> run_svn(const std::string& program, const fs::path& folder,
                            std::vector<std::string> args, int timeout_s) {
  args.insert(args.begin() + (args.empty() ? 0 : 1), "--non-interactive");
  auto run = run_tool(program, args, folder, timeout_s);
  if (!run.ok()) return run.error();
  return check_tool_output(run.value());
}

std::optional<std::string> git_command(const std::string& folder,
                                       const std::vector<std::string>& args) {
  std::vector<std::string> full = {"-C", folder};
  full.insert(full.end(), args.begin(), args.end());
  auto outcome = spawn_and_wait("git", full, "", false, std::nullopt);
  auto* run = std::get_if<RawRun>(&outcome);
  if (run == nullptr || !run->success) return std::nullopt;
  return std::move(run->out);
}

std::optional<std::string> find_svn_exe() {
  static const std::optional<std::string> found = probe_svn();
  return found;
}

Result<std::string> require_svn() {
  auto program = find_svn_exe();
  if (!program) return Error::msg(kSvnMissing);
  return *program;
}

Result<fs::path> write_temp_file(std::string_view tag, std::string_view contents) {
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (ec) return Error::msg(os_error_text(ec.value()));
  // A fresh name every try: never follows a planted link, never reuses a file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    long long nanos = std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    fs::path path = folder / ("brindlemoss-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
                              std::to_string(nanos + attempt));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Error::msg(os_error_text(errno));
    }
    size_t written = 0;
    while (written < contents.size()) {
      ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return Error::msg(os_error_text(err));
      }
      written += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
  }
  return Error::msg(os_error_text(EEXIST));
}

fs::path join_repo_path(const fs::path& root, std::string_view relative) {
  fs::path out = root;
  size_t pos = 0;
  while (pos <= relative.size()) {
    size_t slash = relative.find('/', pos);
    if (slash == std::string_view::npos) slash = relative.size();
    if (slash > pos) out /= std::string(relative.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return out;
}

std::optional<std::string> first_existing_entry(const fs::path& root, std::string_view list) {
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find('\0', pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;
    struct stat st;
    if (::stat(join_repo_path(root, entry).c_str(), &st) == 0) return std::string(entry);
  }
  return std::nullopt;
}

std::string svn_target(const fs::path& path) { return path.string() + "@"; }

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

std::string trimmed(std::string_view text) { return std::string(trim_space(text)); }

}  // namespace bm::vcs
