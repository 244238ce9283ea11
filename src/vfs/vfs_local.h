#pragma once
// The local disk as a `FileSystem`: the other side of downloads and uploads,
// and the reference the families' verbs are measured against.
#include "vfs/vfs.h"

namespace bm::vfs {

class LocalFileSystem final : public FileSystem {
 public:
  enum class Links {
    Keep,    // links are entries of their own (targets: nothing is written through one)
    Follow,  // links stand for what they lead to (sources of an upload)
  };
  explicit LocalFileSystem(Links links = Links::Keep) : links_(links) {}
  Links links() const { return links_; }

  Result<std::vector<Entry>> list(const std::string& dir, const JobHooks& hooks) override;
  Result<Entry> stat(const std::string& path, const JobHooks& hooks) override;
  Status mkdir(const std::string& path, const JobHooks& hooks) override;
  Status remove(const std::string& path, const JobHooks& hooks) override;
  Status rename(const std::string& from, const std::string& to, bool replace,
                const JobHooks& hooks) override;
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override;
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override;

  std::string child(const std::string& dir, const std::string& name) const override;
  std::optional<std::string> local_path(const std::string& path) const override { return path; }

 private:
  Links links_;
};

}  // namespace bm::vfs
