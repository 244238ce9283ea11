#include "app/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "base/os_error.h"
#include "base/paths.h"

namespace bm {

uint64_t nanos_since_epoch() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return ns < 0 ? 0 : static_cast<uint64_t>(ns);
}

namespace {

bool remove_entry_at(int parent, const char* name);

// Empties the folder open as `dir` (the descriptor is consumed).
bool empty_folder(int dir) {
  DIR* stream = ::fdopendir(dir);
  if (stream == nullptr) {
    ::close(dir);
    return false;
  }
  bool all = true;
  while (dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    all = remove_entry_at(::dirfd(stream), entry->d_name) && all;
  }
  ::closedir(stream);
  return all;
}

bool remove_entry_at(int parent, const char* name) {
  int dir = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return ::unlinkat(parent, name, 0) == 0;  // a file or a link
  bool emptied = empty_folder(dir);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && emptied;
}

constexpr const char* kMovedMark = ".old-";

// A link in the folder's place is removed; our own folder is renamed to a
// name of its own at once, so that the folder can be made again right away.
void move_folder_away(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) {
    ::unlink(dir.c_str());
    return;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;  // not ours to delete
  auto moved = dir;
  moved += kMovedMark + std::to_string(::getpid()) + "-" + std::to_string(nanos_since_epoch());
  ::rename(dir.c_str(), moved.c_str());
}

// Deletes every moved-away copy of `dir` that we own, including those left by
// an earlier run that ended before its cleaner was done.
void remove_moved_copies(const std::filesystem::path& dir) {
  const std::string prefix = dir.filename().string() + kMovedMark;
  DIR* parent = ::opendir(dir.parent_path().c_str());
  if (parent == nullptr) return;
  while (dirent* entry = ::readdir(parent)) {
    if (std::string_view(entry->d_name).rfind(prefix, 0) != 0) continue;
    struct stat st {};
    if (::fstatat(::dirfd(parent), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (st.st_uid == ::getuid()) remove_entry_at(::dirfd(parent), entry->d_name);
  }
  ::closedir(parent);
}

std::string error_or(int fallback) { return os_error_text(errno != 0 ? errno : fallback); }

}  // namespace

void clean_private_temp_dir() {
  const auto dir = private_temp_dir();
  move_folder_away(dir);
  try {
    std::thread([dir] { remove_moved_copies(dir); }).detach();
  } catch (const std::system_error&) {
    remove_moved_copies(dir);  // no thread to spare: delete before going on
  }
}

Result<std::filesystem::path> private_temp_folder() {
  auto dir = private_temp_dir();
  errno = 0;
  if (!ensure_private_dir(dir)) return Error::msg(error_or(ENOTDIR));
  return dir;
}

}  // namespace bm
