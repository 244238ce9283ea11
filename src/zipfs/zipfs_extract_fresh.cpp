// Extraction where nothing of the selection exists at the destination yet:
// the whole selection is written into one hidden folder beside its place,
// each file straight under its own name, and then moved into place by a
// rename per item at the top. A failure or a cancellation removes the hidden
// folder, so no partial file and no partial tree ever stands under a final
// name; and a file costs no check of its target and no rename of its own.
#include "zipfs/zipfs_extract_fresh.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/os_error.h"
#include "base/paths.h"
#include "base/unique_fd.h"

namespace bm::zipfs {

namespace {

// As deep as the transfer engine goes; a deeper tree is left to it.
constexpr int kMaxDepth = 256;

class FreshExtraction {
 public:
  FreshExtraction(ZipFileSystem& zip, const JobHooks& hooks, uint64_t total)
      : zip_(zip), tree_(zip.tree()), hooks_(hooks), total_(total) {}

  // Writes every item at the top (names at the tree's root) into `folder`.
  Status write_all(int folder) { return write_children(tree_.root(), folder, "", 0); }
  uint64_t files() const { return done_; }

 private:
  Status write_children(const ZipTree::Node& parent, int folder, const std::string& rel, int depth) {
    if (depth >= kMaxDepth) return Error::coded(kFreshNotPossible, "too deep");
    for (size_t index : parent.children) {
      const ZipTree::Node& node = tree_.node(index);
      std::string child_rel = rel.empty() ? node.name : rel + "/" + node.name;
      Status status = node.folder ? write_folder(node, folder, child_rel, depth) : write_file(node, folder, child_rel);
      if (!status) return status;
    }
    return {};
  }

  Status write_folder(const ZipTree::Node& node, int parent, const std::string& rel, int depth) {
    if (::mkdirat(parent, node.name.c_str(), 0777) != 0) {
      return Error::msg("'" + rel + "' 폴더 생성 실패: " + os_error_text(errno));
    }
    UniqueFd folder(::openat(parent, node.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) return Error::msg("'" + rel + "' 폴더 생성 실패: " + os_error_text(errno));
    return write_children(node, folder.get(), rel, depth + 1);
  }

  Status write_file(const ZipTree::Node& node, int parent, const std::string& rel) {
    if (!node.entry) return {};
    if (hooks_.cancelled()) return Error::coded(codes::kCancelled, "작업이 취소되었습니다");
    UniqueFd file(::openat(parent, node.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) return Error::msg("'" + rel + "' 생성 실패: " + os_error_text(errno));
    if (auto copied = zip_.copy_entry(*node.entry, rel, file.get(), hooks_); !copied) return copied;
    ++done_;
    hooks_.progress(rel, done_, total_);
    return {};
  }

  ZipFileSystem& zip_;
  const ZipTree& tree_;
  const JobHooks& hooks_;
  uint64_t total_;
  uint64_t done_ = 0;
};

bool absent(int dest, const std::string& name) {
  struct stat st;
  return ::fstatat(dest, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Moves each item from the hidden folder into the destination; an item
// that appeared there meanwhile is never replaced.
Status move_into_place(ZipFileSystem& zip, int hidden, int dest) {
  for (size_t index : zip.tree().root().children) {
    const std::string& name = zip.tree().node(index).name;
    if (::renameat2(hidden, name.c_str(), dest, name.c_str(), RENAME_NOREPLACE) != 0) {
      int error = errno;
      if (error == EEXIST || error == ENOTEMPTY) return Error::coded(kFreshNotPossible, name);
      return Error::msg("'" + name + "' 생성 실패: " + os_error_text(error));
    }
  }
  return {};
}

}  // namespace

Result<uint64_t> extract_into_fresh(ZipFileSystem& zip, const std::string& dest_dir, const JobHooks& hooks) {
  UniqueFd dest(::open(dest_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dest.get() < 0) return Error::coded(kFreshNotPossible, "no destination");
  for (size_t index : zip.tree().root().children) {
    if (!absent(dest.get(), zip.tree().node(index).name)) return Error::coded(kFreshNotPossible, "exists");
  }
  std::string hidden_name = temp_file_name("part");
  if (::mkdirat(dest.get(), hidden_name.c_str(), 0700) != 0) return Error::coded(kFreshNotPossible, "no folder");
  std::string hidden_path = dest_dir + "/" + hidden_name;
  Status status;
  uint64_t files = 0;
  {
    UniqueFd hidden(::openat(dest.get(), hidden_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (hidden.get() < 0) {
      status = Error::coded(kFreshNotPossible, "no folder");
    } else {
      FreshExtraction extraction(zip, hooks, zip.tree().file_count());
      status = extraction.write_all(hidden.get());
      files = extraction.files();
      if (status) status = move_into_place(zip, hidden.get(), dest.get());
    }
  }
  // Only what this extraction made is there: the hidden folder is its own.
  std::error_code ignored;
  std::filesystem::remove_all(hidden_path, ignored);
  if (!status) return status.error();
  return files;
}

}  // namespace bm::zipfs
