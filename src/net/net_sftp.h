#pragma once
// An SFTP server as a file system, over the connection's cached session,
// whose lock it holds from its creation to its end.
#include <memory>
#include <mutex>

#include "net/net_remote_fs.h"
#include "net/net_ssh.h"

namespace bm::net {

class SftpFs final : public RemoteFs {
 public:
  explicit SftpFs(std::shared_ptr<SharedSession> shared);

  Result<std::vector<RemoteEntry>> list_entries(const std::string& dir) override;
  Status make_folder(const std::string& path) override;
  Status remove_file(const std::string& path) override;
  Status remove_folder(const std::string& path) override;
  Status rename_entry(const std::string& from, const std::string& to) override;

  Result<vfs::Entry> stat(const std::string& path, const JobHooks& hooks) override;
  Status remove(const std::string& path, const JobHooks& hooks) override;
  Status rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) override;
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override;
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override;

 private:
  Error failure() const;
  Error failure(const std::string& prefix) const;

  std::shared_ptr<SharedSession> shared_;
  std::unique_lock<FairLock> lock_;
  ssh_session ssh_;
  sftp_session sftp_;
};

// The connection's session (cached or connected now), locked.
Result<std::unique_ptr<SftpFs>> open_sftp(const std::string& conn_id);

}  // namespace bm::net
