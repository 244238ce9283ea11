#pragma once
// One rclone remote as a `FileSystem`, every verb one or two requests to the
// remote-control daemon. Paths are the daemon's ('/' between names, "" the
// remote's root). Copies run inside the daemon between the remote and a
// local folder, so `read_to` and `write_from` never pass bytes through us.
#include <string>

#include "vfs/vfs.h"

namespace bm {

class RcloneFileSystem final : public vfs::FileSystem {
 public:
  explicit RcloneFileSystem(const std::string& remote);

  Result<std::vector<vfs::Entry>> list(const std::string& dir, const JobHooks& hooks) override;
  Result<vfs::Entry> stat(const std::string& path, const JobHooks& hooks) override;
  Status mkdir(const std::string& path, const JobHooks& hooks) override;
  Status remove(const std::string& path, const JobHooks& hooks) override;
  Status rename(const std::string& from, const std::string& to, bool replace,
                const JobHooks& hooks) override;
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override;
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override;

  std::string child(const std::string& dir, const std::string& name) const override;

  const std::string& fs() const { return fs_; }

 private:
  std::string fs_;
};

// The message for a deletion or move of the remote's root, which is refused.
inline constexpr const char* kRcloneRootRefused = "리모트의 최상위 폴더는 삭제하거나 옮길 수 없습니다";

}  // namespace bm
