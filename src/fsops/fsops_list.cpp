#include "fsops/fsops_list.h"

#include <cerrno>

#include "fsops/fsops_walk.h"
#include "shell/os_error.h"

namespace bm::fsops {

namespace {

std::string cannot_open_folder(int err) { return "폴더를 열 수 없습니다: " + os_error_text(err); }

struct OpenedFolder {
  UniqueFd fd;
  int error = 0;
};

OpenedFolder open_start_folder(const std::string& path) {
  if (has_nul(path)) return {UniqueFd(), EINVAL};
  UniqueFd fd = open_folder(path.c_str(), true);
  int err = fd.valid() ? 0 : errno;
  return {std::move(fd), err};
}

template <class T>
void drop_unread(std::vector<T>& items, const std::vector<char>& read) {
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (read[i]) {
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
  }
  items.resize(kept);
}

}  // namespace

Result<std::vector<FileEntry>> list_dir(const std::string& path) {
  using R = Result<std::vector<FileEntry>>;
  OpenedFolder folder = open_start_folder(path);
  if (!folder.fd.valid()) return R::failure(cannot_open_folder(folder.error));
  const int fd = folder.fd.get();

  FolderNames names;
  FolderReader().read_all(fd, names);
  std::vector<FileEntry> entries(names.size());
  std::vector<char> read(names.size(), 0);
  for_each_chunk(names.size(), [&](size_t begin, size_t end) {
    struct statx st;
    for (size_t i = begin; i < end; ++i) {
      if (!stat_entry(fd, names.c_name(i), st)) continue;  // vanished meanwhile
      std::string_view name = names.name(i);
      entries[i] = entry_from_stat(name, join_path(path, name), name, st);
      read[i] = 1;
    }
  });
  drop_unread(entries, read);
  return R::success(std::move(entries));
}

namespace {

struct PendingFolder {
  std::string path;      // as opened
  std::string relative;  // below the starting folder, '/' between parts
};

struct WalkedEntry {
  enum Kind : unsigned char { unread, folder, listed } kind = unread;
  FileEntry entry;
};

std::string relative_name(const std::string& parent, std::string_view name) {
  if (parent.empty()) return std::string(name);
  return join_path(parent, name);
}

// Metadata of every entry of one folder, read through its handle.
std::vector<WalkedEntry> walk_entries(int fd, const FolderNames& names, const PendingFolder& at) {
  std::vector<WalkedEntry> walked(names.size());
  for_each_chunk(names.size(), [&](size_t begin, size_t end) {
    struct statx st;
    for (size_t i = begin; i < end; ++i) {
      if (!stat_entry(fd, names.c_name(i), st)) continue;
      if (mode_is_dir(st.stx_mode)) {
        walked[i].kind = WalkedEntry::folder;
        continue;
      }
      std::string_view name = names.name(i);
      walked[i].entry =
          entry_from_stat(relative_name(at.relative, name), join_path(at.path, name), name, st);
      walked[i].kind = WalkedEntry::listed;
    }
  });
  return walked;
}

}  // namespace

Result<std::vector<FileEntry>> list_dir_recursive(const std::string& path, size_t limit) {
  using R = Result<std::vector<FileEntry>>;
  OpenedFolder start = open_start_folder(path);
  if (!start.fd.valid()) return R::failure(cannot_open_folder(start.error));

  std::vector<FileEntry> result;
  std::vector<PendingFolder> stack;
  stack.push_back({path, ""});
  FolderReader reader;
  FolderNames names;
  while (!stack.empty()) {
    PendingFolder at = std::move(stack.back());
    stack.pop_back();
    UniqueFd fd = start.fd.valid() ? std::move(start.fd) : open_folder(at.path.c_str(), false);
    if (!fd.valid()) continue;  // unreadable subfolders are left out
    names.clear();
    reader.read_all(fd.get(), names);
    std::vector<WalkedEntry> walked = walk_entries(fd.get(), names, at);
    for (size_t i = 0; i < walked.size(); ++i) {
      if (walked[i].kind == WalkedEntry::folder) {
        std::string_view name = names.name(i);
        stack.push_back({join_path(at.path, name), relative_name(at.relative, name)});
      } else if (walked[i].kind == WalkedEntry::listed) {
        if (result.size() >= limit) return R::success(std::move(result));
        result.push_back(std::move(walked[i].entry));
      }
    }
  }
  return R::success(std::move(result));
}

}  // namespace bm::fsops
