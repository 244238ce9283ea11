/*
 * Derives the application's data, cache, temporary and instance folders, and the user's home and
 * desktop, from environment variables read anew on each call. Unset or empty variables lead to a
 * fallback, and so do relative values of the XDG and TMPDIR variables. The functions that return a
 * folder only name it; ensure_private_dir creates one, and only its last level, so the parent must
 * exist. temp_file_name adds names that do not repeat within the process.
 */
#include "base/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/utf8.h"

namespace bm {
namespace {

constexpr const char* kIdentifier = "com.brindlemoss.app";

std::filesystem::path env_path(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return {};
  return std::filesystem::path(v);
}

std::filesystem::path xdg_dir(const char* var, const char* home_suffix) {
  auto base = env_path(var);
  // A relative value is ignored, as the XDG base directory specification asks. With HOME=/home/u
  // and XDG_DATA_HOME unset, app_data_dir gives /home/u/.local/share/com.brindlemoss.app.
  if (base.empty() || !base.is_absolute()) {
    auto home = env_path("HOME");
    if (home.empty()) return std::filesystem::path(".");
    base = home / home_suffix;
  }
  return base / kIdentifier;
}

// The value of a line `NAME="…"` of user-dirs.dirs: "$HOME/…" or an absolute
// path, backslash escapes undone; empty for any other form.
std::string user_dir_value(std::string_view line, std::string_view name, const std::string& home) {
  // The name test must come first: on a line shorter than the name, substr(name.size(), 2) would
  // throw.
  if (line.substr(0, name.size()) != name || line.substr(name.size(), 2) != "=\"") return {};
  std::string_view rest = line.substr(name.size() + 2);
  std::string value;
  size_t i = 0;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    // Steps over the backslash and keeps the character after it, so an escaped quote does not end
    // the value.
    if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
    value += rest[i];
  }
  if (i == rest.size()) return {};  // no closing quote
  if (value == "$HOME") return home;
  // Position 5 is the slash, so "$HOME/Desk" becomes the home path followed by "/Desk".
  if (value.rfind("$HOME/", 0) == 0) return home + value.substr(5);
  return value.starts_with('/') ? value : std::string();
}

std::filesystem::path configured_user_dir(std::string_view name, const std::string& home) {
  auto config = env_path("XDG_CONFIG_HOME");
  if (config.empty() || !config.is_absolute()) config = std::filesystem::path(home) / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line, found;
  while (std::getline(in, line)) {
    std::string value = user_dir_value(line, name, home);
    // The last usable line wins, as it would if a shell sourced the file. A missing file ends the
    // loop at once and leaves the result empty.
    if (!value.empty()) found = value;
  }
  return found;
}

bool is_folder(const std::filesystem::path& p) {
  std::error_code ec;
  // The error_code overload makes a failed lookup count as no folder instead of throwing.
  return std::filesystem::is_directory(p, ec);
}

}  // namespace

std::filesystem::path desktop_dir() {
  auto home = env_path("HOME");
  if (home.empty()) return {};
  auto desktop = configured_user_dir("XDG_DESKTOP_DIR", home.string());
  if (desktop.empty()) desktop = home / "Desktop";
  return is_folder(desktop) ? desktop : home;
}

std::string home_dir() {
  const char* home = std::getenv("HOME");
  // Only this function tests for UTF-8; desktop_dir and xdg_dir take HOME as raw bytes.
  if (home == nullptr || *home == '\0' || !is_valid_utf8(home)) return "/";
  return home;
}

std::filesystem::path app_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path app_cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path private_temp_dir() {
  auto runtime = env_path("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime.is_absolute()) return runtime / "brindlemoss";
  auto tmp = env_path("TMPDIR");
  if (tmp.empty() || !tmp.is_absolute()) tmp = "/tmp";
  // The temporary folder may be shared between users, so the uid keeps their names apart; the
  // runtime folder is per user already.
  return tmp / ("brindlemoss-" + std::to_string(::getuid()));
}

std::filesystem::path instance_dir() {
  auto runtime = env_path("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime.is_absolute()) return runtime / kIdentifier;
  auto tmp = env_path("TMPDIR");
  if (tmp.empty() || !tmp.is_absolute()) tmp = "/tmp";
  return tmp / (std::string(kIdentifier) + "-" + std::to_string(::getuid()));
}

bool ensure_private_dir(const std::filesystem::path& dir) {
  // EEXIST also comes back for a file or a link of that name, which the lstat check below turns
  // away because it does not follow links.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  // A folder that was already there may have any mode, and the umask may have cut the mode given
  // to mkdir, so it is put right here.
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace bm

namespace bm {

std::string temp_file_name(std::string_view tag) {
  static std::atomic<uint64_t> counter{0};
  static const pid_t pid = ::getpid();
  // fetch_add returns the value before the increment, so with tag "save" and pid 4321 the first
  // names are ".bm-save-4321-0" and ".bm-save-4321-1"; the atomic keeps them distinct across
  // threads.
  return ".bm-" + std::string(tag) + "-" + std::to_string(pid) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace bm
