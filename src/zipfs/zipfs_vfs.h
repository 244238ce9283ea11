#pragma once
// A ZIP archive as a `FileSystem` the transfer engine reads from: a tree
// built from the entries' archive paths (folders that have no entry of their
// own are derived), '/' between names, paths relative to the tree's root.
//
// The tree may be a view: extraction plants only the selected entries, each
// under its path relative to the folder the selection was made in. Entry
// names are untrusted: a name that is absolute (a leading '/' or a drive
// letter such as "C:"), holds a NUL or a ".." component never enters the
// tree, so it is never written.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vfs/vfs.h"
#include "zipfs/zipfs_archive.h"

namespace bm::zipfs {

class ZipTree {
 public:
  ZipTree();
  // Plants entry `index` at `path` ('/' between names). False when the path
  // is not one that may be written below a folder (nothing is planted).
  bool plant(const std::string& path, size_t index, bool folder);
  size_t file_count() const { return files_; }
  // `path` as the tree names it: empty and "." components dropped, '/'
  // between the rest (the form the file system's paths take).
  static std::string canonical(const std::string& path);
  // Names at the root, in the order first met.
  std::vector<std::string> root_names() const;

  struct Node {
    std::string name;
    bool folder = false;
    std::optional<size_t> entry;  // the entry that holds a file's data
    std::map<std::string, size_t> by_name;
    std::vector<size_t> children;  // in the order first met
  };
  // The node at `path`, or none.
  const Node* find(const std::string& path) const;
  const Node& node(size_t index) const { return nodes_.at(index); }
  const Node& root() const { return nodes_.front(); }

 private:
  size_t child_of(size_t parent, const std::string& name, bool folder);
  std::vector<Node> nodes_;
  size_t files_ = 0;
};

// True when the decoded entry name may be written below a folder: not
// absolute (no leading '/', no drive letter), no NUL, no ".." component.
bool trusted_entry_name(const std::string& decoded_name);

class ZipFileSystem final : public vfs::FileSystem {
 public:
  // A read-only view of `archive` (extraction).
  ZipFileSystem(ZipArchive& archive, ZipTree tree, std::optional<std::string> password)
      : archive_(&archive), tree_(std::move(tree)), password_(std::move(password)) {}
  // The whole archive at `archive_path`, writable: each change is one
  // rewrite of the archive, after which the file system reads the new one.
  static Result<std::unique_ptr<ZipFileSystem>> open_archive(const std::string& archive_path,
                                                             std::optional<std::string> password);

  Result<std::vector<vfs::Entry>> list(const std::string& dir, const JobHooks& hooks) override;
  Result<vfs::Entry> stat(const std::string& path, const JobHooks& hooks) override;
  Status mkdir(const std::string& path, const JobHooks& hooks) override;
  Status remove(const std::string& path, const JobHooks& hooks) override;
  Status rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) override;
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override;
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override;
  std::string child(const std::string& dir, const std::string& name) const override;
  bool writes_atomically() const override { return true; }

  // The message of the last failed `read_to`, worded for the user as a
  // whole (the engine would otherwise wrap it in its own text).
  const std::optional<std::string>& read_failure() const { return read_failure_; }

  // The data of entry `index` written to the open file `fd`; `path` names it
  // in messages. Failures are worded as `read_to` words them.
  Status copy_entry(size_t index, const std::string& path, int fd, const JobHooks& hooks);
  const ZipTree& tree() const { return tree_; }

 private:
  vfs::Entry entry_of(const ZipTree::Node& node) const;
  Error failed(std::string message);
  Status reload();
  // Runs one change of the whole archive, then reads it again.
  Status change(const Status& outcome);

  std::string archive_path_;  // empty for a view
  std::unique_ptr<ZipArchive> owned_;
  ZipArchive* archive_;
  ZipTree tree_;
  std::optional<std::string> password_;
  std::optional<std::string> read_failure_;
  std::unique_ptr<char[]> buffer_;  // one copy buffer for every entry
};

}  // namespace bm::zipfs
