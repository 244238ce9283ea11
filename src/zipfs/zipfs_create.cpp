// Creation: local files and folders packed into a new archive, written under
// a temporary name beside it and moved into place only once complete, so a
// failed or cancelled job leaves neither a partial archive nor a lost old file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "zipfs/zipfs.h"
#include "zipfs/zipfs_edit.h"

namespace bm::zipfs {

namespace {

Status pack(ZipWriter& writer, const Collected& collected, const JobHooks& hooks) {
  for (const auto& folder : collected.folders) {
    if (auto added = writer.add_folder(folder); !added) return Error::msg("폴더 항목 추가 실패: " + added.message());
  }
  return add_local_files(writer, collected, hooks);
}

}  // namespace

Result<ZipReport> create(const std::string& archive_path, const std::vector<std::string>& sources,
                        const JobHooks& hooks) {
  ArchiveLock lock(archive_path);
  std::string target = written_path(archive_path);
  // An old archive at the path, inside a source folder, is not packed into the new one.
  std::optional<std::pair<dev_t, ino_t>> skip;
  struct stat old {};
  bool had_old = ::stat(target.c_str(), &old) == 0;
  if (had_old) skip = std::make_pair(old.st_dev, old.st_ino);

  Collected collected;
  for (const auto& source : sources) {
    auto name = final_component(source);
    if (!name) return Error::msg("잘못된 경로");
    add_folder_recursive(source, *name, collected, skip);
  }

  std::string temporary = target + ".vqtmp";
  int fd = has_nul(temporary) ? -1 : ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return Error::msg("아카이브 생성 실패: " + os_error_text(has_nul(temporary) ? EINVAL : errno));
  if (had_old && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  Status status;
  {
    ZipWriter writer(fd);
    status = pack(writer, collected, hooks);
    if (status) {
      if (auto finished = writer.finish(); !finished) status = Error::msg("아카이브 마무리 실패: " + finished.message());
    }
  }
  if (status && ::fsync(fd) != 0) status = Error::msg("아카이브 마무리 실패: i/o error: " + os_error_text(errno));
  if (::close(fd) != 0 && status) status = Error::msg("아카이브 마무리 실패: i/o error: " + os_error_text(errno));
  if (status && ::rename(temporary.c_str(), target.c_str()) != 0) {
    status = Error::msg("아카이브 생성 실패: " + os_error_text(errno));
  }
  if (!status) {
    ::unlink(temporary.c_str());
    return status.error();
  }
  return ZipReport{static_cast<uint64_t>(collected.files.size()), std::move(collected.skipped)};
}

}  // namespace bm::zipfs
