/*
 * Carries out file system requests on an SFTP server through libssh, over a session shared with
 * other users of the same connection. Opening fetches that session and takes its lock, so the
 * calls of one object run without another holder's requests in between. Listing, creating,
 * removing and renaming are single libssh calls whose failures are read back from the session's
 * last error. File contents go through the pipelined transfer functions instead, with the local
 * descriptor opened here.
 */
#include "net/net_sftp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "net/net_sftp_pipeline.h"

namespace bm::net {

namespace {

constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kFolderType = 0040000;
constexpr uint32_t kLinkType = 0120000;
constexpr uint32_t kFileType = 0100000;

struct AttrFree {
  void operator()(sftp_attributes a) const { sftp_attributes_free(a); }
};
using AttrPtr = std::unique_ptr<std::remove_pointer_t<sftp_attributes>, AttrFree>;

struct FileClose {
  void operator()(sftp_file f) const { sftp_close(f); }
};
using FilePtr = std::unique_ptr<std::remove_pointer_t<sftp_file>, FileClose>;

bool has_permissions(sftp_attributes a) { return (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS) != 0; }

RemoteEntry remote_entry(sftp_attributes a) {
  RemoteEntry e;
  e.name = a->name != nullptr ? a->name : "";
  // The type sits in the top bits of the mode: 0040755 & 0170000 gives 0040000, a folder. Without
  // permissions in the answer the entry counts as a file.
  e.is_dir = has_permissions(a) && (a->permissions & kTypeMask) == kFolderType;
  if (a->flags & SSH_FILEXFER_ATTR_SIZE) e.size = a->size;
  if (a->flags & SSH_FILEXFER_ATTR_ACMODTIME) e.modified = static_cast<int64_t>(a->mtime) * 1000;
  return e;
}

vfs::EntryKind kind_of(sftp_attributes a) {
  if (!has_permissions(a)) return vfs::EntryKind::File;
  switch (a->permissions & kTypeMask) {
    case kFolderType:
      return vfs::EntryKind::Folder;
    case kLinkType:
      return vfs::EntryKind::Link;
    case kFileType:
      return vfs::EntryKind::File;
    default:
      return vfs::EntryKind::Other;
  }
}

}  // namespace

// Waits here until the session's lock is free. Members are built in declaration order and
// destroyed in reverse, so the lock is released before the reference to the session that owns it
// is dropped.
SftpFs::SftpFs(std::shared_ptr<SharedSession> shared)
    : shared_(std::move(shared)), lock_(shared_->lock), ssh_(shared_->session->ssh()),
      sftp_(shared_->session->sftp()) {}

// Reads the session's last error, so it must run before another request replaces it. Only a
// missing file gets a code; other failures carry an empty one.
Error SftpFs::failure() const {
  const char* code = sftp_get_error(sftp_) == SSH_FX_NO_SUCH_FILE ? vfs::codes::kNotFound : "";
  return Error::coded(code, ssh_get_error(ssh_));
}

Error SftpFs::failure(const std::string& prefix) const {
  Error e = failure();
  e.message = prefix + e.message;
  return e;
}

Result<std::vector<RemoteEntry>> SftpFs::list_entries(const std::string& dir) {
  sftp_dir handle = sftp_opendir(sftp_, dir.c_str());
  if (handle == nullptr) return failure("폴더를 열 수 없습니다: ");
  std::vector<RemoteEntry> entries;
  while (AttrPtr attr{sftp_readdir(sftp_, handle)}) {
    RemoteEntry e = remote_entry(attr.get());
    if (e.name != "." && e.name != "..") entries.push_back(std::move(e));
  }
  // A null from readdir means either the end or a failure, and only the eof flag tells them apart.
  // Flag and error are both taken before the handle is closed, since closing frees it and sends a
  // request of its own.
  bool whole = sftp_dir_eof(handle) != 0;
  Error error = failure("폴더를 열 수 없습니다: ");
  sftp_closedir(handle);
  if (!whole) return error;
  return entries;
}

Status SftpFs::make_folder(const std::string& path) {
  if (sftp_mkdir(sftp_, path.c_str(), 0777) != SSH_OK) {
    if (sftp_get_error(sftp_) == SSH_FX_FILE_ALREADY_EXISTS) return Error::coded(vfs::codes::kExists, ssh_get_error(ssh_));
    return failure();
  }
  return {};
}

Status SftpFs::remove_file(const std::string& path) {
  if (sftp_unlink(sftp_, path.c_str()) != SSH_OK) return failure();
  return {};
}

Status SftpFs::remove_folder(const std::string& path) {
  if (sftp_rmdir(sftp_, path.c_str()) != SSH_OK) return failure();
  return {};
}

Status SftpFs::rename_entry(const std::string& from, const std::string& to) {
  if (sftp_rename(sftp_, from.c_str(), to.c_str()) != SSH_OK) return failure();
  return {};
}

Result<vfs::Entry> SftpFs::stat(const std::string& path, const JobHooks&) {
  // lstat describes a link itself, so remove() deletes the link and never what it points to.
  AttrPtr attr{sftp_lstat(sftp_, path.c_str())};
  if (!attr) return failure();
  RemoteEntry e = remote_entry(attr.get());
  std::optional<int64_t> ns;
  // Milliseconds to nanoseconds: 1,700,000,000,000 becomes 1.7e18, and even the largest 32-bit
  // mtime stays within int64. A time of 0 is passed on as unknown.
  if (e.modified != 0) ns = e.modified * 1'000'000;
  auto slash = path.find_last_of('/');
  return vfs::Entry{slash == std::string::npos ? path : path.substr(slash + 1), kind_of(attr.get()), e.size, ns};
}

Status SftpFs::remove(const std::string& path, const JobHooks& hooks) {
  auto entry = stat(path, hooks);
  if (!entry) return entry.error();
  return entry.value().kind == vfs::EntryKind::Folder ? remove_folder(path) : remove_file(path);
}

// SFTP version 3 refuses to rename onto an existing name; a replacing rename
// removes the old file first (never a folder).
Status SftpFs::rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) {
  if (sftp_rename(sftp_, from.c_str(), to.c_str()) == SSH_OK) return {};
  // Kept now because the stat below overwrites the session's last error. If nothing can be found
  // at the target, this first error is the one that explains the failure.
  Error error = failure();
  auto existing = stat(to, hooks);
  if (!existing) return error;
  if (!replace) return Error::coded(vfs::codes::kExists, error.message);
  if (existing.value().kind == vfs::EntryKind::Folder) return error;
  if (auto removed = remove_file(to); !removed) return removed;
  return rename_entry(from, to);
}

Status SftpFs::read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) {
  // The remote file is opened first, so a missing one fails before the local file is created or
  // truncated.
  FilePtr file{sftp_open(sftp_, path.c_str(), O_RDONLY, 0)};
  if (!file) return failure("원격 파일 열기 실패: ");
  // A NUL inside the name would end the C string early and open a different file.
  if (has_nul(local_file)) return Error::msg("로컬 파일 만들기 실패: " + os_error_text(EINVAL));
  UniqueFd out(::open(local_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) return Error::msg("로컬 파일 만들기 실패: " + os_error_text(errno));

  if (auto received = receive_file_pipelined(sftp_, file.get(), out.get(), path, hooks); !received) {
    return received;
  }
  // Closing can report a write error that came late, so its result counts. release() gives up
  // ownership first, which keeps the destructor from closing the descriptor again.
  if (::close(out.release()) != 0) return Error::msg("쓰기 오류: " + os_error_text(errno));
  return {};
}

Status SftpFs::write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) {
  if (has_nul(local_file)) return Error::msg("로컬 파일 열기 실패: " + os_error_text(EINVAL));
  UniqueFd in(::open(local_file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Error::msg("로컬 파일 열기 실패: " + os_error_text(errno));
  // The pipeline sends this path with its length rather than as a C string, so a NUL would reach
  // the server as part of the name.
  if (has_nul(path)) return Error::msg("원격 파일 만들기 실패: " + os_error_text(EINVAL));
  // The first path names the remote file to create; the second is the name reported with progress.
  return send_file_pipelined(sftp_, path, in.get(), path, hooks);
}

Result<std::unique_ptr<SftpFs>> open_sftp(const std::string& conn_id) {
  auto shared = get_or_connect_session(conn_id);
  if (!shared) return shared.error();
  return std::make_unique<SftpFs>(std::move(shared).value());
}

}  // namespace bm::net
