/*
 * Builds, compares, counts and removes local paths. Joining and containment work on text alone;
 * the lookups ask the file system afresh on each call and keep nothing, so an answer can be out of
 * date once it is used. The search for a free name, the count and the removal look at a link
 * itself, while time comparison and path resolution go through it. Trees are walked with an
 * explicit stack, so depth does not use up the call stack.
 */
#include "vfs/local_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/conflict_policy.h"
#include "base/folder_chain.h"
#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/paths.h"

namespace bm::vfs {

std::string path_text(std::string_view path) { return encode_path(path); }

std::optional<std::string> final_name(std::string_view path) {
  path = without_trailing_steps(path);
  if (path.empty() || path == "/" || path == ".") return std::nullopt;
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::string(name);
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // An empty folder gets no separator, since "/x" would name something other than "x".
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::optional<struct stat> stat_follow(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> stat_nofollow(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool is_dir_follow(const std::string& path) {
  auto st = stat_follow(path);
  return st && S_ISDIR(st->st_mode);
}

std::optional<std::string> canonical_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be released with free.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

bool lies_within(std::string_view inner, std::string_view outer) {
  if (inner == outer) return true;
  // "/" already ends in the separator, so the test below would refuse "/a" for having 'a' at index
  // 1.
  if (outer == "/") return !inner.empty() && inner.front() == '/';
  // The character after the prefix must be '/': "/a/bc" starts with "/a/b" but has 'c' at index 4.
  // Links and ".." are not resolved here, so callers resolve them first.
  return inner.size() > outer.size() && inner.substr(0, outer.size()) == outer &&
         inner[outer.size()] == '/';
}

// Nothing is reserved: another process can take the name after this returns, so the step that
// creates the entry must itself refuse an existing one.
std::optional<std::string> unique_name(const std::string& path, uint32_t max_n,
                                       const std::function<bool(const std::string&)>& taken) {
  if (!taken(path)) return path;
  std::string name = final_name(path).value_or(path);
  std::string dir = parent_folder(path).value_or(".");
  if (dir.empty()) dir = ".";
  for (uint32_t n = 2; n <= max_n; ++n) {
    std::string candidate = join_path(dir, numbered_name(name, n));
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> free_name_now(const std::string& path, uint32_t max_n) {
  // A link leading nowhere still occupies its name, so it counts as taken.
  return unique_name(path, max_n, [](const std::string& p) { return stat_nofollow(p).has_value(); });
}

bool is_newer(const std::string& src, const std::string& dst) {
  auto s = stat_follow(src);
  auto d = stat_follow(dst);
  if (!s || !d) return true;
  if (s->st_mtim.tv_sec != d->st_mtim.tv_sec) return s->st_mtim.tv_sec > d->st_mtim.tv_sec;
  // Within the same second the nanoseconds decide; identical times count as not newer.
  return s->st_mtim.tv_nsec > d->st_mtim.tv_nsec;
}

namespace {

// Removes what a folder holds, without recursion: folders are listed on the
// way down and removed on the way back up. Opening with O_NOFOLLOW keeps a
// folder swapped for a link from leading the removal elsewhere.
std::optional<int> remove_folder_tree(const std::string& root) {
  struct Frame {
    std::string path;
    bool listed;
  };
  std::vector<Frame> stack{{root, false}};
  while (!stack.empty()) {
    Frame frame = std::move(stack.back());
    stack.pop_back();
    if (frame.listed) {
      if (::rmdir(frame.path.c_str()) != 0) return errno;
      continue;
    }
    int fd = ::open(frame.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      int err = errno;
      ::close(fd);
      return err;
    }
    // Pushed before its children, so it is popped after them: for a folder a holding b, the order
    // is list a, list b, rmdir b, rmdir a.
    stack.push_back({frame.path, true});
    std::optional<int> failure;
    while (struct dirent* e = ::readdir(dir)) {
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      bool is_dir = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN) {
        struct stat st {};
        is_dir = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
      if (is_dir) {
        // Subfolders wait until this listing is closed, so only one folder is open at a time,
        // however deep the tree.
        stack.push_back({join_path(frame.path, name), false});
      } else if (::unlinkat(fd, e->d_name, 0) != 0 && errno != ENOENT) {
        failure = errno;
        break;
      }
    }
    ::closedir(dir);
    if (failure) return failure;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> remove_tree(const std::string& given) {
  // "link/" would resolve the link; the entry itself is what goes.
  std::string path(without_trailing_steps(given));
  // Links are resolved for this test, so "/tmp/.." and a link leading to "/" are refused too.
  if (auto real = canonical_path(path); real && *real == "/") return EPERM;  // never the whole system
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) return errno;
    return std::nullopt;
  }
  return remove_folder_tree(path);
}

std::string temp_name_beside(const std::string& path, std::string_view tag) {
  std::string dir = parent_folder(path).value_or(".");
  if (dir.empty()) dir = ".";
  // Staying in the same folder lets a later rename put the file in place without crossing file
  // systems.
  return join_path(dir, temp_file_name(tag));
}

std::string os_text(int err) { return os_error_text(err); }

uint64_t count_files(const std::string& path) {
  auto st = stat_nofollow(path);
  if (!st || !S_ISDIR(st->st_mode)) return 1;
  uint64_t count = 0;
  std::vector<std::string> folders{path};
  while (!folders.empty()) {
    std::string folder = std::move(folders.back());
    folders.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened adds nothing. Folders themselves are not counted: two files
    // plus a subfolder with one file give 3.
    if (dir == nullptr) continue;
    while (struct dirent* e = ::readdir(dir)) {
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      bool is_dir = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN) {
        auto child = stat_nofollow(join_path(folder, name));
        is_dir = child && S_ISDIR(child->st_mode);
      }
      if (is_dir) {
        folders.push_back(join_path(folder, name));
      } else {
        ++count;
      }
    }
    ::closedir(dir);
  }
  return count;
}

}  // namespace bm::vfs
