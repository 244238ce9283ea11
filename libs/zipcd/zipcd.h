#pragma once
// A reader of ZIP central directories that keeps the raw fields: stored name
// bytes and their encoding flag, DOS date and time words, attributes, extra
// fields, and where each local header sits. It reads no entry data: that is
// the job of a decompressing reader. Stand-alone: no project headers.
//
// Error texts follow one shape, "<kind>: <detail>", with the kinds
// "i/o error", "invalid Zip archive" and "unsupported Zip archive".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zipcd {

// Random access to the archive's bytes.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly `length` bytes at `offset`; false with `error` set otherwise.
  virtual bool read_at(uint64_t offset, void* out, size_t length, std::string& error) const = 0;
};

// An open file descriptor (not owned).
class FileSource final : public Source {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, void* out, size_t length, std::string& error) const override;

 private:
  int fd_;
  uint64_t size_;
};

// Another source read through a window of its bytes: a read inside the
// window is a copy, a read outside moves the window there (at least
// `window` bytes). Many small reads in rising order, such as every local
// header of an archive, then cost a few large reads. Not for use from
// several threads at once.
class WindowedSource final : public Source {
 public:
  WindowedSource(const Source& source, size_t window) : source_(source), window_(window) {}
  uint64_t size() const override { return source_.size(); }
  bool read_at(uint64_t offset, void* out, size_t length, std::string& error) const override;

 private:
  const Source& source_;
  const size_t window_;
  mutable std::string bytes_;
  mutable uint64_t start_ = 0;
};

// Bytes in memory (tests and the fuzzer).
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read_at(uint64_t offset, void* out, size_t length, std::string& error) const override;

 private:
  std::string_view bytes_;
};

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8 = 0x0800;
inline constexpr uint16_t kMethodAes = 99;
inline constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

struct CentralEntry {
  std::string raw_name;  // as stored
  std::string name;      // decoded to UTF-8 (see `decode_name`)
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc32 = 0;
  uint64_t packed = 0;
  uint64_t size = 0;
  uint16_t internal_attributes = 0;
  uint32_t external_attributes = 0;
  uint64_t local_offset = 0;  // absolute, prepended data accounted for
  std::string extra;          // central extra field, as stored
  std::string comment;

  bool encrypted() const { return (flags & kFlagEncrypted) != 0; }
  // Decoded name ends with '/' or '\'.
  bool is_folder() const;
  // Unix file type bits say symbolic link (made on Unix).
  bool is_symlink() const;
};

struct Directory {
  std::vector<CentralEntry> entries;
  uint64_t central_offset = 0;  // absolute
  std::string comment;
};

template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;  // set when `value` is empty
  bool ok() const { return value.has_value(); }
};

// Finds the end records (ZIP64 too) and reads every central record.
Outcome<Directory> read_directory(const Source& source);

struct LocalHeader {
  uint16_t flags = 0;
  uint64_t header_offset = 0;
  uint64_t header_length = 0;  // 30 + name + extra
  uint64_t data_offset = 0;
  std::string raw_name;
  std::string extra;
};

// Reads and checks the local header of `entry`; a bad signature gives
// "invalid Zip archive: Invalid local file header".
Outcome<LocalHeader> read_local_header(const Source& source, const CentralEntry& entry);

// Length of the data descriptor after an entry's data (0 without one).
Outcome<uint64_t> data_descriptor_length(const Source& source, const CentralEntry& entry,
                                         const LocalHeader& local);

// UTF-8 when the language-encoding flag is set (bad bytes become U+FFFD),
// else the Info-ZIP Unicode path field when its checksum matches the stored
// name, else code page 437.
std::string decode_name(std::string_view raw, uint16_t flags, std::string_view extra);
std::string cp437_to_utf8(std::string_view raw);
std::string sanitize_utf8(std::string_view text);

// '\' to '/', then leading and trailing '/' removed.
std::string archive_path(std::string_view decoded_name);

// DOS date and time read as UTC, in ms since 1970; 0 when not a valid time.
int64_t dos_to_unix_ms(uint16_t dos_date, uint16_t dos_time);
struct DosTime {
  uint16_t date;
  uint16_t time;
};
// Inverse of the above (odd second dropped); none outside 1980..2107.
std::optional<DosTime> dos_from_unix_ms(int64_t ms);

// Extra-field blocks: id, then the data.
struct ExtraBlock {
  uint16_t id;
  std::string_view data;
};
std::vector<ExtraBlock> extra_blocks(std::string_view extra);
// `extra` without the blocks of `id`.
std::string strip_extra(std::string_view extra, uint16_t id);

inline constexpr uint16_t kExtraZip64 = 0x0001;
inline constexpr uint16_t kExtraUnicodePath = 0x7075;

}  // namespace zipcd
