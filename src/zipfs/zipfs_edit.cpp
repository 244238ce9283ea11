/*
 * Rewrites an archive by streaming its entries into a temporary file in the same folder, then
 * swapping that file in by rename, so a failed edit leaves the old archive in place or tries to
 * move it back. run_edit drives the sequence under a lock: open, checks, copy by fate, append,
 * finish, seal, replace. The order matters, because the old archive is the source of the copied
 * bytes until the writer has finished. The other functions turn local files and folders into
 * entries: a walk collects names and paths first, and the sources are opened and streamed later,
 * so a file may change in between.
 */
#include "zipfs/zipfs_edit.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "base/path_codec.h"
#include "base/utf8.h"
#include "base/os_error.h"

namespace bm::zipfs {

namespace {

const char* const kCancelledText = "작업이 취소되었습니다";

constexpr size_t kSourceChunk = 256 * 1024;

std::mutex g_lock_mutex;
// One condition serves the waiters of all archives; g_lock_mutex guards the set of busy keys they
// test.
std::condition_variable g_lock_released;
std::set<std::string> g_busy_archives;

// Resolving the path gives two spellings of one archive, or a link and its target, the same key. A
// path that does not resolve, such as an archive not created yet, is its own key.
std::string lock_key(const std::string& archive_path) {
  char* resolved = ::realpath(archive_path.c_str(), nullptr);
  if (resolved == nullptr) return archive_path;
  std::string key(resolved);
  ::free(resolved);
  return key;
}

// Puts the finished temporary archive in the archive's place through a backup.
Status replace_archive(const std::string& archive, const std::string& temporary) {
  std::string backup = archive + ".vqold";
  ::unlink(backup.c_str());
  // Both renames stay within one folder, so no data is copied. The error number is saved before
  // the cleanup calls, which may overwrite errno.
  if (::rename(archive.c_str(), backup.c_str()) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    return Error::msg("원본 교체 실패: " + os_error_text(err));
  }
  // At this moment nothing stands at the archive's path; if the second rename fails, the backup is
  // moved back before the error is returned.
  if (::rename(temporary.c_str(), archive.c_str()) != 0) {
    int err = errno;
    ::rename(backup.c_str(), archive.c_str());
    ::unlink(temporary.c_str());
    return Error::msg("원본 교체 실패: " + os_error_text(err));
  }
  ::unlink(backup.c_str());
  return {};
}

// The temporary archive from its creation until it is finished or removed.
class Temporary {
 public:
  explicit Temporary(std::string path) : path_(std::move(path)) {}
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    // Any early return of an edit ends here, so an unfinished temporary archive is removed without
    // each error path having to do it.
    if (!kept_) ::unlink(path_.c_str());
  }
  Status create(mode_t mode) {
    // O_TRUNC empties a leftover of an interrupted edit, while O_NOFOLLOW makes a link at this
    // name fail the open instead of having its target overwritten.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
      kept_ = true;  // nothing of ours to remove
      return Error::msg("임시 파일 생성 실패: " + os_error_text(errno));
    }
    // The new archive keeps the old one's permissions.
    ::fchmod(fd_, mode & 07777);
    return {};
  }
  // Flushed to disk and closed; from here the replacement owns the file.
  Status seal() {
    // The data must reach the disk before the rename, or a crash could leave the archive's name on
    // an incomplete file. The descriptor is forgotten even when close fails, so the destructor
    // does not close it twice; kept_ stays false on failure, so the file is still removed.
    bool synced = ::fsync(fd_) == 0;
    int err = errno;
    bool closed = ::close(fd_) == 0;
    if (!closed) err = errno;
    fd_ = -1;
    if (!synced || !closed) return Error::msg("아카이브 마무리 실패: i/o error: " + os_error_text(err));
    kept_ = true;
    return {};
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

// The Unix permissions of a file entry made on Unix, kept when the entry's
// bytes are replaced (an executable stays executable).
std::optional<uint32_t> file_mode_of(const zipcd::CentralEntry& entry) {
  // The high byte names the system that made the entry, and on Unix the upper 16 bits of the
  // attributes hold the mode. For example, 0x81ED0000 shifts to 0x81ED, octal 100755, a regular
  // file with permissions 755.
  if ((entry.version_made_by >> 8) != 3) return std::nullopt;
  uint32_t mode = entry.external_attributes >> 16;
  // Missing type bits are accepted and become a regular file; a link or folder type yields no
  // mode.
  if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG) return std::nullopt;
  if ((mode & 07777) == 0) return std::nullopt;
  return S_IFREG | (mode & 07777);
}

// Goes through the entries in archive order, and the first unreadable local header or failed copy
// ends the edit. Without a fate function each entry is kept.
Status copy_entries(ZipArchive& archive, ZipWriter& writer, const EditPlan& plan) {
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    if (auto header = archive.local_header(i); !header) return header.error();
    const zipcd::CentralEntry& entry = archive.entries()[i];
    EntryFate fate = plan.fate ? plan.fate(entry, entry_path(entry)) : EntryFate{};
    if (fate.kind == EntryFate::Kind::Drop) continue;
    if (fate.kind == EntryFate::Kind::Replace) {
      // The new bytes take the old entry's place in the order.
      if (auto added = add_local_file(writer, fate.new_name, fate.source, file_mode_of(entry)); !added) return added;
      continue;
    }
    std::optional<std::string> new_name;
    if (fate.kind == EntryFate::Kind::Rename) new_name = fate.new_name;
    if (auto copied = writer.copy_raw(archive, i, new_name); !copied) {
      return Error::msg("항목 복사 실패: " + copied.message());
    }
  }
  return {};
}

// Depth first, with a folder listed before its contents. `enclosing` holds only the folders from
// the start down to this one, so a folder reached through two separate links is collected twice
// and only a loop is cut.
void walk(const std::string& path, const std::string& name, Collected& out,
          const std::optional<std::pair<dev_t, ino_t>>& skip, std::vector<std::pair<dev_t, ino_t>>& enclosing) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    out.files.emplace_back(name, path);  // its opening fails with the reason
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    // Device and inode are compared rather than paths, so the skipped file is recognised under
    // another spelling or through a link.
    if (skip && std::make_pair(st.st_dev, st.st_ino) == *skip) return;
    // A pipe, socket or device is never opened: reading one could wait for ever.
    if (!S_ISREG(st.st_mode)) {
      out.skipped.push_back(encode_path(path));
      return;
    }
    out.files.emplace_back(name, path);
    return;
  }
  auto id = std::make_pair(st.st_dev, st.st_ino);
  // A link back to an enclosing folder would walk for ever.
  if (std::find(enclosing.begin(), enclosing.end(), id) != enclosing.end()) return;
  out.folders.push_back(name);
  DIR* dir = ::opendir(path.c_str());
  // A folder that cannot be read stays in the list as an empty one.
  if (dir == nullptr) return;
  enclosing.push_back(id);
  std::string base = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  while (struct dirent* child = ::readdir(dir)) {
    std::string child_name = child->d_name;
    if (child_name == "." || child_name == "..") continue;
    // The local path keeps the raw bytes so the file can still be opened; only the entry name is
    // converted.
    walk(base + "/" + child_name, name + "/" + utf8_lossy(child_name), out, skip, enclosing);
  }
  enclosing.pop_back();
  ::closedir(dir);
}

}  // namespace

ArchiveLock::ArchiveLock(const std::string& archive_path) : key_(lock_key(archive_path)) {
  std::unique_lock lock(g_lock_mutex);
  // A thread that already holds this archive's lock would wait here for ever, so run_edit, which
  // takes the lock itself, must not be called while holding it.
  g_lock_released.wait(lock, [&] { return g_busy_archives.count(key_) == 0; });
  g_busy_archives.insert(key_);
}

ArchiveLock::~ArchiveLock() {
  {
    std::lock_guard lock(g_lock_mutex);
    g_busy_archives.erase(key_);
  }
  // Waiters may want different archives; waking just one could pick a thread whose archive is
  // still busy and leave the right one asleep.
  g_lock_released.notify_all();
}

std::string written_path(const std::string& archive_path) {
  struct stat st {};
  // Renaming onto a link would replace the link itself, so the rewrite happens beside the target.
  // A link that leads nowhere gives back the path as it was.
  if (::lstat(archive_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return archive_path;
  char* resolved = ::realpath(archive_path.c_str(), nullptr);
  if (resolved == nullptr) return archive_path;
  std::string target(resolved);
  ::free(resolved);
  return target;
}

Status run_edit(const std::string& archive_path, const EditPlan& plan) {
  // Declared before the temporary file and so destroyed after it: the next edit of this archive
  // starts only once the temporary is gone or moved in.
  ArchiveLock lock(archive_path);
  auto opened = ZipArchive::open(archive_path);
  if (!opened) return opened.error();
  ZipArchive& archive = *opened.value();
  if (plan.check_before_temporary) {
    if (auto checked = plan.check_before_temporary(archive); !checked) return checked;
  }
  std::string target = written_path(archive_path);
  Temporary temporary(target + ".vqtmp");
  if (auto created = temporary.create(archive.file_stat().st_mode); !created) return created;
  if (plan.check) {
    if (auto checked = plan.check(archive); !checked) return checked;
  }
  ZipWriter writer(temporary.fd());
  if (auto copied = copy_entries(archive, writer, plan); !copied) return copied;
  if (plan.append) {
    if (auto appended = plan.append(writer); !appended) return appended;
  }
  // The archive's comment stays with it.
  if (auto finished = writer.finish(archive.comment()); !finished) {
    return Error::msg("아카이브 마무리 실패: " + finished.message());
  }
  if (auto sealed = temporary.seal(); !sealed) return sealed;
  return replace_archive(target, temporary.path());
}

std::vector<std::string> normalize_entry_names(ZipArchive& archive) {
  std::vector<std::string> names;
  names.reserve(archive.entries().size());
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    // Unlike copy_entries, this passes over an unreadable header, so positions in the result need
    // not match entry indexes.
    if (archive.local_header(i)) names.push_back(entry_path(archive.entries()[i]));
  }
  return names;
}

Status add_local_file(ZipWriter& writer, const std::string& name, const std::string& source,
                      std::optional<uint32_t> unix_mode) {
  struct stat st {};
  // A failed stat counts as size 0; the later open reports the reason.
  uint64_t size = ::stat(source.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  NewFileOptions options = file_options(source, size);
  options.unix_mode = unix_mode;
  if (auto started = writer.start_file(name, options); !started) {
    return Error::msg("'" + name + "' 추가 실패: " + started.message());
  }
  return copy_source_into(writer, name, source);
}

Status add_local_files(ZipWriter& writer, const Collected& collected, const JobHooks& hooks,
                       const std::function<bool(const std::string& name)>& left_out) {
  uint64_t total = 0;
  // `left_out` is asked here and again in the loop, so it must answer the same both times for the
  // count done to reach the total.
  for (const auto& file : collected.files) total += !(left_out && left_out(file.first));
  uint64_t done = 0;
  auto cancelled = [&hooks] { return hooks.cancelled(); };
  for (const auto& [name, path] : collected.files) {
    if (left_out && left_out(name)) continue;
    if (hooks.cancelled()) return Error::coded(codes::kCancelled, kCancelledText);
    struct stat st {};
    uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    if (auto started = writer.start_file(name, file_options(path, size)); !started) {
      return Error::msg("'" + name + "' 추가 실패: " + started.message());
    }
    if (auto copied = copy_source_into(writer, name, path, cancelled); !copied) {
      if (copied.error().code == codes::kCancelled) return Error::coded(codes::kCancelled, kCancelledText);
      return copied;
    }
    auto cut = name.rfind('/');
    hooks.progress(cut == std::string::npos ? name : name.substr(cut + 1), ++done, total);
  }
  return {};
}

NewFileOptions file_options(const std::string& source_path, uint64_t size) {
  NewFileOptions options;
  // In a 32-bit size field 0xFFFFFFFF is the Zip64 marker, so 4,294,967,294 bytes is the largest
  // size stored without large_file.
  options.large_file = size > 0xFFFFFFFE;
  struct stat st {};
  if (::stat(source_path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return options;
  // 12 s and 345,678,901 ns give 12,345 ms.
  int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  if (auto time = zipcd::dos_from_unix_ms(ms)) options.time = *time;
  return options;
}

zipcd::DosTime dos_time_now() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // 0x0021 packs year 0 (1980), month 1 shifted left by 5, and day 1.
  return zipcd::dos_from_unix_ms(ms.count()).value_or(zipcd::DosTime{0x0021, 0x0000});
}

std::optional<std::string> final_component(const std::string& path) {
  std::string p = path;
  auto strip_slashes = [&p] {
    while (!p.empty() && p.back() == '/') p.pop_back();
  };
  strip_slashes();
  // "a/b/./" loses its slash, then "/.", and leaves "a/b", hence "b"; "/." shrinks to nothing and
  // gives none.
  while (p.size() >= 2 && p.compare(p.size() - 2, 2, "/.") == 0) {
    p.resize(p.size() - 2);
    strip_slashes();
  }
  if (p.empty() || p == ".") return std::nullopt;
  auto cut = p.rfind('/');
  std::string last = cut == std::string::npos ? p : p.substr(cut + 1);
  if (last == ".." || last == ".") return std::nullopt;
  return utf8_lossy(last);
}

void add_folder_recursive(const std::string& path, const std::string& name, Collected& out,
                          std::optional<std::pair<dev_t, ino_t>> skip) {
  std::vector<std::pair<dev_t, ino_t>> enclosing;
  walk(path, name, out, skip, enclosing);
}

Status copy_source_into(ZipWriter& writer, const std::string& name, const std::string& source,
                        const std::function<bool()>& cancelled) {
  // Opened without waiting: what was a file when collected may be a pipe now.
  int fd = has_nul(source) ? -1 : ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // open would stop at a NUL byte and reach a different, shorter path, so such a source is
  // refused; no call has set errno then, hence EINVAL.
  if (fd < 0) return Error::msg("'" + name + "' 열기 실패: " + os_error_text(has_nul(source) ? EINVAL : errno));
  struct stat st {};
  // Checks the file actually opened, since the path may lead elsewhere by now.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::msg("'" + name + "' 열기 실패: " + os_error_text(EINVAL));
  }
  std::unique_ptr<char[]> buffer(new char[kSourceChunk]);
  Status status;
  // A failed write ends the loop through `status`, so all outcomes pass the one close below.
  // Cancellation is asked before each chunk of at most 256 KiB, and again after an interrupted
  // read.
  while (status) {
    if (cancelled && cancelled()) {
      status = Error::coded(codes::kCancelled, kCancelledText);
      break;
    }
    ssize_t got = ::read(fd, buffer.get(), kSourceChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = Error::msg("'" + name + "' 쓰기 실패: " + os_error_text(errno));
      break;
    }
    if (got == 0) break;
    if (auto written = writer.write(buffer.get(), static_cast<size_t>(got)); !written) {
      status = Error::msg("'" + name + "' 쓰기 실패: " + written.message());
    }
  }
  ::close(fd);
  return status;
}

}  // namespace bm::zipfs
