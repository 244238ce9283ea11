#pragma once
// SFTP and FTP servers as file systems: the verbs of `vfs::FileSystem` for
// the shared transfer engine, plus the plain requests the remote commands
// send one by one (their errors carry the client's text unchanged, so each
// command words its own message).
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "net/net_registry.h"
#include "vfs/vfs.h"

namespace bm::net {

// The child `name` of the remote folder `parent`: the name alone below ".",
// otherwise the parent without its trailing '/', then '/', then the name.
std::string remote_child_path(const std::string& parent, const std::string& name);

class RemoteFs : public vfs::FileSystem {
 public:
  // One folder as the listing shows it; "." and ".." left out. Names are
  // the server's bytes (SFTP) or its text with bad bytes replaced (FTP).
  virtual Result<std::vector<RemoteEntry>> list_entries(const std::string& dir) = 0;
  virtual Status make_folder(const std::string& path) = 0;
  virtual Status remove_file(const std::string& path) = 0;
  virtual Status remove_folder(const std::string& path) = 0;
  virtual Status rename_entry(const std::string& from, const std::string& to) = 0;

  // The listing's own record for every entry: a link is a file (never
  // followed), a folder is a folder.
  Result<std::vector<vfs::Entry>> list(const std::string& dir, const JobHooks& hooks) override;
  Status mkdir(const std::string& path, const JobHooks& hooks) override;
  Status remove_as(const std::string& path, vfs::EntryKind kind, const JobHooks&) override {
    return kind == vfs::EntryKind::Folder ? remove_folder(path) : remove_file(path);
  }
  std::string child(const std::string& dir, const std::string& name) const override {
    return remote_child_path(dir, name);
  }
  // The front end writes remote paths with '\' between names, so a name
  // holding one could not be named again: it separates too.
  std::string_view separators() const override { return "/\\"; }
};

// Opens the connection as a file system: the cached SFTP session held under
// its lock until the object ends, or a fresh FTP login ended with QUIT.
Result<std::unique_ptr<RemoteFs>> open_remote(const NetConfig& config);

}  // namespace bm::net
