// Running git and svn: a fixed environment and time-out, decode, judge.
#include "vcs/vcsops_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "base/path_codec.h"
#include "base/os_error.h"
#include "base/run_program.h"
#include "base/text_encoding.h"
#include "vcs/vcsops_text.h"

namespace bm::vcs {

namespace {

const char kTimeoutMessage[] = "시간이 너무 오래 걸려서 멈췄어요. 서버 연결을 확인해 주세요.";
const char kSvnMissing[] =
    "SVN 명령 도구(svn.exe)가 없어요. TortoiseSVN 설치 때 '명령줄 도구(command line client tools)'를 "
    "고르거나, 아래 TortoiseSVN 버튼을 써 주세요.";

// The variables every judged run sets over the application's own. The
// locale is UTF-8 so svn can name files outside ASCII; messages stay English
// for the sentence table. Literal pathspecs keep "a[1].txt" from also
// meaning "a1.txt".
const std::vector<std::string>& fixed_environment() {
  static const std::vector<std::string> fixed = {"GIT_TERMINAL_PROMPT=0", "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
                                                 "GIT_LITERAL_PATHSPECS=1"};
  return fixed;
}

bool starts_with_bytes(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

struct MessageRow {
  std::vector<std::string_view> needles;
  const char* message;
};

// Rows are tried from the top and the first hit wins, so their order decides when a text fits
// several: one with both "permission denied" and "unable to access" gets the login sentence.
// Needles must be lower case, because they are searched for in lower-cased text.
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

// Runs each candidate and takes the first that exits successfully; one that cannot start, fails or
// runs past its 10 seconds is passed over. With both variables set, three candidates can take
// about 30 seconds in all.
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

// An error means the program did not start or was stopped. A program that ran and exited with a
// failure still gives a value, with success false, so callers must look at both.
Result<RawToolOutput> run_tool_raw(const std::string& program, const std::vector<std::string>& args,
                                   const fs::path& folder, int timeout_s) {
  ProgramOptions options;
  options.folder = folder;
  options.environment = environment_with(fixed_environment());
  options.timeout = std::chrono::seconds(timeout_s);
  auto run = run_program(program, args, options);
  if (!run) return Error::msg("실행하지 못했어요: " + encode_path(program) + "\n\n" + run.message());
  if (run.value().stopped()) return Error::msg(kTimeoutMessage);
  return RawToolOutput{std::move(run.value().out), std::move(run.value().err), run.value().succeeded()};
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
  // Both streams go to the sentence table because git writes some failures, such as merge
  // conflicts and "nothing to commit", to standard output.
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
    // The stop character is not consumed, so the "@" or "/" is copied with the next piece; end
    // lies past this "://", so the search still moves on.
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
  // This test must come first, or UTF-8 without a mark would reach the EUC-KR fallback. Valid text
  // that starts with a UTF-8 mark leaves here with the mark still in it. A UTF-16 mark holds 0xFF,
  // which UTF-8 never contains, so such output goes on to the branches below.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return utf8_lossy(bytes.substr(3));
  if (starts_with_bytes(bytes, "\xFF\xFE")) return decode_text(TextEncoding::Utf16Le, bytes.substr(2)).text;
  if (starts_with_bytes(bytes, "\xFE\xFF")) return decode_text(TextEncoding::Utf16Be, bytes.substr(2)).text;
  return decode_text(TextEncoding::EucKr, bytes).text;
}

// A run that exits with a failure becomes an error, so callers can also use ok() as the answer to
// a yes-or-no query, as push does for the upstream.
Result<std::string> run_git(const fs::path& folder, const std::vector<std::string>& args,
                            int timeout_s) {
  auto run = run_tool(git_program(), args, folder, timeout_s);
  if (!run.ok()) return run.error();
  return check_tool_output(run.value());
}

Result<std::string> run_svn(const std::string& program, const fs::path& folder,
                            std::vector<std::string> args, int timeout_s) {
  // {"update", "--accept"} becomes {"update", "--non-interactive", "--accept"}. An empty list has
  // no position 1, so the option then goes to the front.
  args.insert(args.begin() + (args.empty() ? 0 : 1), "--non-interactive");
  auto run = run_tool(program, args, folder, timeout_s);
  if (!run.ok()) return run.error();
  return check_tool_output(run.value());
}

// A failed start and a failed exit both become nothing, and no message is made. The output stays
// undecoded, so names outside UTF-8 and NUL separators come through unchanged.
std::optional<std::string> git_command(const std::string& folder,
                                       const std::vector<std::string>& args) {
  std::vector<std::string> full = {"-C", folder};
  full.insert(full.end(), args.begin(), args.end());
  auto run = run_program("git", full);
  if (!run || !run.value().succeeded()) return std::nullopt;
  return std::move(run.value().out);
}

std::optional<std::string> find_svn_exe() {
  // The first call does the probing and later calls return the same answer, a failed one included:
  // an svn installed meanwhile is found only after a restart.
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
    // Adding the attempt gives another name even when the clock has not moved: a reading of 500
    // ends in 500 on the first try and 501 on the second.
    fs::path path = folder / ("brindlemoss-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
                              std::to_string(nanos + attempt));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Error::msg(os_error_text(errno));
    }
    size_t written = 0;
    while (written < contents.size()) {
      // write may take fewer bytes than asked, so the loop goes on from the count already written;
      // an interrupted call is repeated.
      ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Saved first, because close and unlink may change errno before the message is built.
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

// Splitting matters for more than empty parts: appending a path with a leading slash as a whole
// would replace root, while here "/src//a.txt" becomes root/src/a.txt. An empty relative path
// gives root itself.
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

// The lines are views into text, which must outlive them. A final newline adds no empty line, but
// blank lines inside stay: "a\r\n\nb\n" gives "a", "" and "b".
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
