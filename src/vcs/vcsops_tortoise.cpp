#include "vcs/vcsops_tortoise.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <string_view>
#include <cstdlib>
#include <thread>

#include "base/utf8.h"
#include "base/os_error.h"
#include "vcs/vcsops_repo.h"

extern char** environ;

namespace bm::vcs {

namespace fs = std::filesystem;

std::optional<fs::path> find_tortoiseproc() {
  for (const char* variable : {"ProgramFiles", "ProgramW6432"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || !is_valid_utf8(value)) continue;
    fs::path candidate = fs::path(value) / "TortoiseSVN" / "bin" / "TortoiseProc.exe";
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  return std::nullopt;
}

Status open_tortoise(const std::string& path, const std::string& command) {
  static const std::array<std::string_view, 5> kWords = {"log", "commit", "update", "resolve", "cleanup"};
  bool known = false;
  for (auto w : kWords) known = known || w == command;
  if (!known) return Error::msg("알 수 없는 명령");
  auto program = find_tortoiseproc();
  if (!program) return Error::msg("TortoiseSVN 이 없어요.");
  auto root = find_svn_root(path);
  if (!root) return Error::msg("SVN 작업 사본이 아니에요.");
  std::string command_arg = "/command:" + command;
  std::string path_arg = "/path:" + utf8_lossy(root->string());
  std::string program_text = program->string();
  char* argv[] = {program_text.data(), command_arg.data(), path_arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program_text.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Error::msg(os_error_text(rc));
  // Not waited for by the command; reaped aside so it leaves no zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace bm::vcs
