/*
 * Opens a TortoiseSVN window for the working copy that holds a given path. The command word is
 * checked first, then the program and the working copy's root are looked up, and the first of
 * these to fail decides the error.
 */
#include "vcs/vcsops_tortoise.h"

#include <sys/stat.h>

#include <array>
#include <string_view>
#include <cstdlib>

#include "base/utf8.h"
#include "base/spawn.h"
#include "vcs/vcsops_repo.h"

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
  // The match is exact, so "Log" is refused before the disk is touched.
  static const std::array<std::string_view, 5> kWords = {"log", "commit", "update", "resolve", "cleanup"};
  bool known = false;
  for (auto w : kWords) known = known || w == command;
  if (!known) return Error::msg("알 수 없는 명령");
  auto program = find_tortoiseproc();
  if (!program) return Error::msg("TortoiseSVN 이 없어요.");
  // The window opens on the whole working copy, not just on the path given.
  auto root = find_svn_root(path);
  if (!root) return Error::msg("SVN 작업 사본이 아니에요.");
  // Not waited for by the command; reaped aside so it leaves no zombie.
  return spawn_detached(program->string(), {"/command:" + command, "/path:" + utf8_lossy(root->string())});
}

}  // namespace bm::vcs
