// The unpacking half of the ffmpeg download: only the two programs, under
// their own names, never through a link or past a size cap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/os_error.h"
#include "base/text_case.h"
#include "convert/convert_download.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

// Far above any real ffmpeg build; a larger entry is refused unread.
constexpr uint64_t kEntryCap = uint64_t{512} << 20;

// Discarding closes the archive without writing anything back, which fits an archive opened
// read-only.
struct ZipClose {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
// copy_entry holds this handle as a local, so the entry is closed before the archive it belongs
// to.
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Splits at both kinds of slash, since archives made on Windows may use backslashes: "a/b\c" gives
// "a", "b" and "c". At least one part comes back, even for an empty name, so canonical_program may
// call back() on the result.
std::vector<std::string> name_parts(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  parts.push_back(part);
  return parts;
}

// A relative name that stays below its root: not absolute, no drive letter,
// no ".." component at all.
bool is_safe_entry_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  for (const auto& part : name_parts(name)) {
    if (part == "..") return false;
  }
  return true;
}

// "ffmpeg" or "ffprobe" for the entries we take, whatever their letter case.
std::optional<std::string> canonical_program(std::string_view name) {
  const std::string last = lower_ascii(name_parts(name).back());
  if (last == "ffmpeg" || last == "ffprobe") return last;
  return std::nullopt;
}

// Writes to a hidden .part file in the target's folder and renames it at the end, so an existing
// program is replaced in one step and a failed copy leaves it untouched.
Status copy_entry(zip_t* zip, zip_uint64_t index, uint64_t size, const fs::path& target) {
  std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen_index(zip, index, 0));
  if (!entry) return Error::msg(zip_error_strerror(zip_get_error(zip)));
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".part");
  ::unlink(temp.c_str());
  // The unlink above clears a leftover from an interrupted run. O_EXCL then insists on a new file,
  // so an existing file or link of that name is never written through.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return Error::msg(os_error_text(errno));
  std::vector<char> buffer(256 * 1024);
  uint64_t copied = 0;
  std::string error;
  while (error.empty()) {
    // Zero means the end of the entry and a negative count an error. Both leave the loop, but only
    // the error sets the message that later stops the rename.
    const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (n < 0) error = "풀기 실패: " + std::string(zip_error_strerror(zip_file_get_error(entry.get())));
    if (n <= 0) break;
    copied += uint64_t(n);
    // Checked before the write, so the chunk that passes the declared size or the cap never
    // reaches the disk.
    if (copied > size || copied > kEntryCap) error = "풀기 실패: 항목이 선언된 크기보다 큽니다";
    // write may take fewer bytes than offered. If it takes 100000 of 262144, the next call starts
    // at offset 100000; an interrupted call is repeated.
    for (zip_int64_t done = 0; error.empty() && done < n;) {
      ssize_t w = ::write(fd, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = "풀기 실패: " + os_error_text(errno);
      else done += w;
    }
  }
  // The mode given to open is cut by the umask, so the final permissions are set explicitly. The
  // first error is kept and later ones do not overwrite it.
  if (::fchmod(fd, 0755) != 0 && error.empty()) error = os_error_text(errno);
  // close can report a write failure that write itself did not, so it has to succeed before the
  // rename. It also runs after an error, to release the descriptor.
  if (::close(fd) != 0 && error.empty()) error = "풀기 실패: " + os_error_text(errno);
  if (error.empty() && std::rename(temp.c_str(), target.c_str()) != 0) error = os_error_text(errno);
  if (!error.empty()) {
    ::unlink(temp.c_str());
    return Error::msg(error);
  }
  return {};
}

}  // namespace

// Returns how many entries were unpacked. Zero is not an error here, so the caller must check the
// count. Two entries with the same program name count twice, and the later one replaces the
// earlier.
Result<int> extract_ffmpeg_zip(const fs::path& archive, const fs::path& folder) {
  // Opened and closed again just to get the system's own error text when the archive is missing or
  // unreadable, before libzip is involved.
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::msg(os_error_text(errno));
  ::close(fd);
  int code = 0;
  std::unique_ptr<zip_t, ZipClose> zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!zip) {
    // A failed zip_open gives no archive to ask for its error, so the text is built from the
    // returned code.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Error::msg("압축을 열 수 없습니다: " + text);
  }
  int unpacked = 0;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0) {
      return Error::msg(zip_error_strerror(zip_get_error(zip.get())));
    }
    // The declared size is the limit copy_entry enforces, so an entry without one is passed over.
    if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) continue;
    const std::string_view name(st.name);
    if (name.empty() || name.back() == '/' || name.back() == '\\' || !is_safe_entry_name(name)) continue;
    const auto program = canonical_program(name);
    if (!program) continue;
    // Ends the whole extraction, while a program already unpacked from an earlier entry stays in
    // the folder.
    if (st.size > kEntryCap) return Error::msg("풀기 실패: " + std::string(name) + " 항목이 너무 큽니다");
    // The target uses the canonical name, not the entry's path: build/bin/FFmpeg is written as
    // `folder`/ffmpeg.
    if (Status copied = copy_entry(zip.get(), zip_uint64_t(i), st.size, folder / *program); !copied) {
      return copied.error();
    }
    ++unpacked;
  }
  return unpacked;
}

}  // namespace bm
