// create_dir, create_file, create_symlink and set_attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/folder_chain.h"
#include "base/os_error.h"
#include "fsops/fsops_write.h"
#include "fsops/fsops_write_util.h"

namespace bm::fsops {

Result<std::string> create_dir(const std::string& parent, const std::string& name) {
  std::string path = join_path(parent, name);
  // Checking the joined path covers both parent and name; a NUL byte would end the C string early
  // and name another folder.
  if (has_nul(path)) return Error::msg("폴더 생성 실패: " + os_text(EINVAL));
  if (int err = make_folder_chain(path); err != 0) return Error::msg("폴더 생성 실패: " + os_text(err));
  return path_text(path);
}

Result<std::string> create_file(const std::string& parent, const std::string& name) {
  std::string path = join_path(parent, name);
  if (has_nul(path)) return Error::msg("파일 생성 실패: " + os_text(EINVAL));
  // An early answer for the plain case. The open below decides, since a file can appear between
  // the two calls.
  if (exists_follow(path)) return Error::coded("EXISTS", "같은 이름의 파일이 이미 존재합니다");
  // O_EXCL: a link leading nowhere is not followed to make a file elsewhere.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Reached when the name was taken after the check, or is held by a link leading nowhere; the
    // caller sees the same EXISTS code.
    if (errno == EEXIST) return Error::coded("EXISTS", "같은 이름의 파일이 이미 존재합니다");
    return Error::msg("파일 생성 실패: " + os_text(errno));
  }
  ::close(fd);
  return path_text(path);
}

Status create_symlink(const std::string& link_path, const std::string& target) {
  if (has_nul(link_path) || has_nul(target)) return Error::msg("링크 생성 실패: " + os_text(EINVAL));
  // The link itself is looked at, so a dangling link also counts as taken. The target is not
  // checked and may not exist.
  if (stat_nofollow(link_path)) return Error::coded("EXISTS", "같은 이름의 항목이 이미 존재합니다");
  if (::symlink(target.c_str(), link_path.c_str()) != 0) {
    if (errno == EEXIST) return Error::coded("EXISTS", "같은 이름의 항목이 이미 존재합니다");
    return Error::msg("링크 생성 실패: " + os_text(errno));
  }
  return {};
}

Status set_attributes(const std::string& path, bool readonly, bool hidden) {
  (void)hidden;  // no hidden flag here: a leading dot is part of the name
  if (has_nul(path)) return Error::msg("속성을 읽을 수 없습니다");
  auto st = stat_follow(path);
  if (!st) return Error::msg("속성을 읽을 수 없습니다");
  // Drops the file type and keeps the permission, setuid, setgid and sticky bits.
  mode_t mode = st->st_mode & 07777;
  // Setting takes write permission from everyone, clearing gives it back to the owner alone: 0664
  // becomes 0444, then 0644.
  mode = readonly ? (mode & ~0222) : (mode | 0200);
  if (::chmod(path.c_str(), mode) != 0) return Error::msg("속성 변경에 실패했습니다");
  return {};
}

}  // namespace bm::fsops
