#pragma once
// Writes a ZIP archive front to back into an open file: entries of another
// archive copied raw (data, sizes, checksum, time, attributes and encryption
// byte for byte, the name alone changeable), new Deflate file entries and
// folder entries, ZIP64 fields where sizes, offsets or counts need them.
// Error texts are the writer's: "i/o error: …", "invalid Zip archive: …".
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "zipcd.h"
#include "zipfs/zipfs_archive.h"

namespace bm::zipfs {

struct NewFileOptions {
  zipcd::DosTime time{0x0021, 0x0000};  // 1980-01-01 00:00:00
  bool large_file = false;              // ZIP64 sizes for this entry
  std::optional<uint32_t> unix_mode;    // type and permission bits; a plain file when none
};

class ZipWriter {
 public:
  explicit ZipWriter(int fd);  // not owned; written from offset 0
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Entry `index` of `source` as it is stored; `new_name` replaces its name.
  Status copy_raw(ZipArchive& source, size_t index, const std::optional<std::string>& new_name = std::nullopt);
  // A Deflate entry whose bytes follow through `write`; a name the archive
  // already holds is refused ("Duplicate filename").
  Status start_file(const std::string& name, const NewFileOptions& options);
  Status write(const char* data, size_t size);
  // A stored folder entry, '/' appended unless the name ends with '/' or '\'.
  Status add_folder(const std::string& name);
  // Central directory and end records, with the archive's comment.
  Status finish(const std::string& comment = {});

 private:
  struct CentralRecord {
    std::string name;
    uint16_t version_made_by;
    uint16_t version_needed;
    uint16_t flags;
    uint16_t method;
    zipcd::DosTime time;
    uint32_t crc32;
    uint64_t packed;
    uint64_t size;
    uint16_t internal_attributes;
    uint32_t external_attributes;
    uint64_t local_offset;
    std::string extra;  // without a ZIP64 block: that one is built when written
    std::string comment;
  };

  Status put(const void* data, size_t size);
  Status flush();
  Status patch(uint64_t offset, const std::string& bytes);
  Status close_file();
  Status copy_span(int from_fd, uint64_t offset, uint64_t length);
  Status claim_name(const std::string& name);
  std::string central_bytes(const CentralRecord& record) const;

  int fd_;
  uint64_t offset_ = 0;  // logical end of what is written
  std::string buffer_;
  std::vector<CentralRecord> records_;
  std::unordered_set<std::string> names_;

  // The new file entry being written.
  struct OpenFile {
    size_t record;
    uint64_t header_offset;
    bool large_file;
    z_stream stream;
    uLong crc;
    uint64_t size;
  };
  std::unique_ptr<OpenFile> open_;
};

}  // namespace bm::zipfs
