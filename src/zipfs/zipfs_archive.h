#pragma once
// One open ZIP archive: its central directory as our own reader gives it
// (raw names, flags, DOS times, local-header checks) and, on demand, entry
// data (stored and Deflate, plain, traditional or AES; other methods through
// libzip), checked against checksums.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zipcd.h"

struct zip;

namespace bm::zipfs {

// Reader texts that reach the user unchanged.
inline constexpr const char* kWrongPassword = "The password provided is incorrect";
inline constexpr const char* kLongerThanDeclared = "invalid Zip archive: Data longer than the declared size";

// Codes of failures that callers tell apart.
namespace codes {
inline constexpr const char* kWrongPassword = "ZIP_WRONG_PASSWORD";
inline constexpr const char* kCancelled = bm::kCancelledCode;
}  // namespace codes

// Decompressed (and decrypted) data of one entry.
class EntryData {
 public:
  virtual ~EntryData() = default;
  // Bytes read, 0 at the end; a failure (inflate, decryption, checksum)
  // answers the reader's text.
  virtual Result<size_t> read(char* out, size_t capacity) = 0;
};

class ZipArchive {
 public:
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // "아카이브 열기 실패: {}" when the file cannot be opened, "ZIP이 아니거나
  // 손상되었습니다: {}" when it is no readable archive.
  static Result<std::unique_ptr<ZipArchive>> open(const std::string& path);

  const std::vector<zipcd::CentralEntry>& entries() const { return directory_.entries; }
  const std::string& comment() const { return directory_.comment; }
  const std::string& path() const { return path_; }
  const zipcd::Source& source() const { return source_; }
  int fd() const { return fd_; }
  const struct stat& file_stat() const { return stat_; }

  // Checks the entry's local header (once per entry): the "raw open" that
  // finds a damaged header. Answers the reader's text.
  Result<const zipcd::LocalHeader*> local_header(size_t index);

  // Opens the entry's data; `password` is used for encrypted entries only.
  // A wrong password answers `codes::kWrongPassword`.
  Result<std::unique_ptr<EntryData>> open_data(size_t index, const std::optional<std::string>& password);

 private:
  ZipArchive(std::string path, int fd, const struct stat& st);
  Status open_libzip();

  std::string path_;
  int fd_;
  struct stat stat_;
  zipcd::FileSource source_;
  zipcd::Directory directory_;
  std::vector<std::optional<zipcd::LocalHeader>> local_headers_;
  struct zip* data_reader_ = nullptr;
};

// The normalised archive path of an entry (see `zipcd::archive_path`).
inline std::string entry_path(const zipcd::CentralEntry& entry) { return zipcd::archive_path(entry.name); }

}  // namespace bm::zipfs
