/*
 * Swaps the running program's file for new bytes by writing a temporary file beside it and
 * renaming that over it. The target path is read once per process; a failed read leaves it empty,
 * and an empty path is refused before the disk is touched. Each later failure keeps its errno
 * ahead of the cleanup, because close and unlink may overwrite it.
 */
#include "shell/update_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/os_error.h"

namespace bm {
namespace {

bool folder_refused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

Error not_writable(const std::filesystem::path& folder) {
  return Error::msg("프로그램 폴더 " + folder.string() +
                    "에 쓸 수 없어 업데이트를 설치할 수 없습니다. 시스템 패키지로 설치된 "
                    "프로그램은 패키지 관리자로 업데이트하세요");
}

Error failed(int err) { return Error::msg("업데이트를 설치하지 못했습니다: " + os_error_text(err)); }

// A write may take just part of the bytes, so the rest is offered again. A result of zero sets no
// errno, hence EIO for the caller's message.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Runs after the rename has succeeded, so a failure here is ignored.
void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

const std::filesystem::path& executable_path() {
  static const std::filesystem::path path = [] {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
  }();
  return path;
}

Status replace_executable(const std::filesystem::path& target, std::string_view bytes) {
  if (target.empty()) return Error::msg("업데이트를 설치하지 못했습니다: 실행 파일의 위치를 모릅니다");
  const std::filesystem::path folder = target.parent_path();
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return failed(errno);
  if (::access(folder.c_str(), W_OK) != 0 && folder_refused(errno)) return not_writable(folder);

  std::string temp = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return folder_refused(errno) ? not_writable(folder) : failed(errno);
  auto give_up = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return failed(err);
  };
  if (!write_all(fd, bytes)) return give_up(errno);
  // mkostemp creates the file with mode 0600, so without this step the new program could not be
  // executed.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return give_up(errno);
  if (::fsync(fd) != 0) return give_up(errno);
  // give_up would close the descriptor a second time, so this branch cleans up by itself.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return failed(err);
  }
  // Both names lie in one folder, which makes the swap atomic. Opening a running executable for
  // writing would fail with ETXTBSY.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return folder_refused(err) ? not_writable(folder) : failed(err);
  }
  sync_folder(folder);
  return {};
}

}  // namespace bm
