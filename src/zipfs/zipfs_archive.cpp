/*
 * Opens a ZIP archive, keeps its descriptor for as long as the object lives, and hands out entry
 * headers and data by index. The central directory is read once in open, and its order sets the
 * index that the other calls take. Local headers are read and cached on first use. Entry data
 * comes from the direct reader where it handles the method; otherwise a libzip handle is opened
 * over a duplicate of the descriptor on the first such request and then reused.
 */
#include "zipfs/zipfs_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>

#include "base/os_error.h"
#include "zipfs/zipfs_data.h"

namespace bm::zipfs {

namespace {

// libzip's failures in the wording the user sees for ZIP reader errors.
std::string reader_text(const zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_WRONGPASSWD:
      return kWrongPassword;
    case ZIP_ER_NOPASSWD:
      return "unsupported Zip archive: Password required to decrypt file";
    case ZIP_ER_CRC:
      return "invalid Zip archive: Invalid checksum";
    case ZIP_ER_COMPNOTSUPP:
      return "unsupported Zip archive: Compression method not supported";
    case ZIP_ER_ENCRNOTSUPP:
      return "unsupported Zip archive: Encryption method not supported";
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      // The cast is needed because zip_error_strerror takes a non-const pointer: it stores the
      // text it builds inside the error object.
      return "i/o error: " + std::string(zip_error_strerror(const_cast<zip_error_t*>(error)));
    default:
      return "invalid Zip archive: " + std::string(zip_error_strerror(const_cast<zip_error_t*>(error)));
  }
}

// Only a wrong password carries a code, so callers can tell it apart; other failures differ by
// text alone.
Error reader_error(const zip_error_t* error) {
  if (zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD) return Error::coded(codes::kWrongPassword, kWrongPassword);
  return Error::msg(reader_text(error));
}

class LibzipEntryData final : public EntryData {
 public:
  LibzipEntryData(zip_file_t* file, uint64_t declared_size) : file_(file), left_(declared_size) {}
  ~LibzipEntryData() override { zip_fclose(file_); }

  Result<size_t> read(char* out, size_t capacity) override {
    zip_int64_t got = zip_fread(file_, out, capacity);
    if (got < 0) return reader_error(zip_file_get_error(file_));
    // Never more than the entry declares, whatever the stream holds.
    if (static_cast<uint64_t>(got) > left_) return Error::msg(kLongerThanDeclared);
    // Holds what the entry may still deliver. With 10 declared bytes, a read of 8 leaves 2, and a
    // following read of 3 fails the check above.
    left_ -= static_cast<uint64_t>(got);
    return static_cast<size_t>(got);
  }

 private:
  zip_file_t* file_;
  uint64_t left_;
};

}  // namespace

ZipArchive::ZipArchive(std::string path, int fd, const struct stat& st)
    : path_(std::move(path)), fd_(fd), stat_(st), source_(fd, static_cast<uint64_t>(st.st_size)) {}

ZipArchive::~ZipArchive() {
  if (data_reader_ != nullptr) zip_discard(data_reader_);
  ::close(fd_);
}

Result<std::unique_ptr<ZipArchive>> ZipArchive::open(const std::string& path) {
  if (has_nul(path)) return Error::msg("아카이브 열기 실패: " + os_error_text(EINVAL));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::msg("아카이브 열기 실패: " + os_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved before close, which may overwrite errno.
    int err = errno;
    ::close(fd);
    return Error::msg("아카이브 열기 실패: " + os_error_text(err));
  }
  // From here on the archive owns fd, so the early returns below close it through the destructor.
  std::unique_ptr<ZipArchive> archive(new ZipArchive(path, fd, st));
  // Opening a directory read-only succeeds, so it has to be turned away here.
  if (S_ISDIR(st.st_mode)) return Error::msg("아카이브 열기 실패: " + os_error_text(EISDIR));
  auto directory = zipcd::read_directory(archive->source_);
  if (!directory.ok()) return Error::msg("ZIP이 아니거나 손상되었습니다: " + directory.error);
  archive->directory_ = std::move(*directory.value);
  // One empty slot per entry. The vector is not resized again, which keeps the pointers given out
  // by local_header valid for the archive's life.
  archive->local_headers_.resize(archive->directory_.entries.size());
  return archive;
}

Result<const zipcd::LocalHeader*> ZipArchive::local_header(size_t index) {
  // at() throws on a bad index before the unchecked access below. A failed read leaves the slot
  // empty, so the next call tries again.
  auto& cached = local_headers_.at(index);
  if (!cached) {
    auto header = zipcd::read_local_header(source_, directory_.entries[index]);
    if (!header.ok()) return Error::msg(header.error);
    cached = std::move(header.value);
  }
  return &*cached;
}

Status ZipArchive::open_libzip() {
  if (data_reader_ != nullptr) return {};
  // libzip closes the descriptor it is given when the handle is discarded, so it gets a duplicate
  // and fd_ stays ours. If zip_fdopen fails, the duplicate is still ours to close.
  int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return Error::msg("i/o error: " + os_error_text(errno));
  int code = 0;
  data_reader_ = zip_fdopen(copy, 0, &code);
  if (data_reader_ == nullptr) {
    ::close(copy);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    Error failure = reader_error(&error);
    zip_error_fini(&error);
    return failure;
  }
  if (static_cast<size_t>(zip_get_num_entries(data_reader_, 0)) != directory_.entries.size()) {
    return Error::msg("invalid Zip archive: central directory read differently");
  }
  return {};
}

Result<std::unique_ptr<EntryData>> ZipArchive::open_data(size_t index,
                                                         const std::optional<std::string>& password) {
  const zipcd::CentralEntry& entry = entries().at(index);
  // Stored and Deflate data, plain or encrypted, is read here; libzip (whose
  // AES reading refuses entries without a checksum) serves other methods.
  if (reads_itself(entry)) {
    auto header = local_header(index);
    if (!header) return header.error();
    // The reader borrows fd_, so the archive has to outlive it.
    return read_entry_data(fd_, entry, header.value()->data_offset, password);
  }
  if (auto opened = open_libzip(); !opened) return opened.error();
  // A password given for an unencrypted entry is dropped here.
  const char* key = password && entries().at(index).encrypted() ? password->c_str() : nullptr;
  zip_file_t* file = zip_fopen_index_encrypted(data_reader_, index, 0, key);
  if (file == nullptr) return reader_error(zip_get_error(data_reader_));
  return std::unique_ptr<EntryData>(new LibzipEntryData(file, entry.size));
}

}  // namespace bm::zipfs
