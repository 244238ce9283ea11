/*
 * Writes a ZIP archive from front to back into an open descriptor: entries copied as they are or
 * compressed anew, then the central directory and the end records. Bytes pass through put() into
 * buffer_, while offset_ counts all of them, buffered ones included, and so gives each entry its
 * position. Each entry leaves a CentralRecord in records_, from which finish() builds the
 * directory. At most one entry is open for write(); starting, copying or adding another closes it
 * first, and that fills in the sizes and checksum its header lacked. finish() must come last,
 * since without it there is no directory.
 */
#include "zipfs/zipfs_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/os_error.h"

namespace bm::zipfs {

namespace {

constexpr size_t kBufferLimit = 1 << 20;
constexpr size_t kCopyChunk = 1 << 20;
// Signatures are written low byte first, so this one goes out as 50 4B 03 04.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint64_t kMax32 = 0xFFFFFFFF;
// The high byte names the system, 3 for Unix, and the low byte takes the version: with version 20
// the field is 0x0314. It tells readers to look for a Unix mode in the upper half of the external
// attributes.
constexpr uint16_t kMadeByUnix = 3 << 8;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint32_t kFileMode = 0100644;
constexpr uint32_t kFolderMode = 040755;
constexpr uint32_t kDosFolder = 0x10;

// Low byte first: 0x0304 goes out as 04 03. Higher bits are dropped silently, so callers check or
// clamp a value before it gets here.
void le16(std::string& out, uint64_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void le32(std::string& out, uint64_t v) {
  le16(out, v & 0xFFFF);
  le16(out, (v >> 16) & 0xFFFF);
}
void le64(std::string& out, uint64_t v) {
  le32(out, v & kMax32);
  le32(out, v >> 32);
}
void set16(std::string& bytes, size_t at, uint16_t v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>(v >> 8);
}

bool is_ascii(const std::string& text) {
  // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and
  // pass.
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// 0xFFFFFFFF itself means "see the ZIP64 field", so a value of exactly that needs the field too;
// central_bytes() uses the same limit.
uint64_t clamp32(uint64_t v) { return v >= kMax32 ? kMax32 : v; }

Error io_error(int err) { return Error::msg("i/o error: " + os_error_text(err)); }
Error invalid(const std::string& detail) { return Error::msg("invalid Zip archive: " + detail); }

}  // namespace

ZipWriter::ZipWriter(int fd) : fd_(fd) { buffer_.reserve(kBufferLimit); }

// Frees the compressor of an entry left open. Nothing is flushed and the descriptor is not closed.
ZipWriter::~ZipWriter() {
  if (open_) deflateEnd(&open_->stream);
}

Status ZipWriter::flush() {
  const char* data = buffer_.data();
  size_t left = buffer_.size();
  // offset_ already includes the buffered bytes, so with offset_ at 5000 and 1000 bytes waiting
  // they belong at 4000.
  uint64_t at = offset_ - buffer_.size();
  while (left > 0) {
    ssize_t n = ::pwrite(fd_, data, left, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    data += n;
    at += static_cast<uint64_t>(n);
    left -= static_cast<size_t>(n);
  }
  buffer_.clear();
  return {};
}

Status ZipWriter::put(const void* data, size_t size) {
  if (buffer_.size() + size > kBufferLimit) {
    if (auto flushed = flush(); !flushed) return flushed;
  }
  // The buffer is empty here: anything waiting would have pushed the sum over the limit and been
  // flushed above, so assign() loses nothing. offset_ has to grow before flush(), which works back
  // from it.
  if (size >= kBufferLimit) {
    buffer_.assign(static_cast<const char*>(data), size);
    offset_ += size;
    return flush();
  }
  buffer_.append(static_cast<const char*>(data), size);
  offset_ += size;
  return {};
}

// Overwrites bytes already put, without moving offset_. The flush comes first because the old
// bytes may still be buffered, and writing them later would undo the patch.
Status ZipWriter::patch(uint64_t offset, const std::string& bytes) {
  if (auto flushed = flush(); !flushed) return flushed;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

// Names are compared byte for byte, so "a" and "a/" are two names.
Status ZipWriter::claim_name(const std::string& name) {
  if (!names_.insert(name).second) return invalid("Duplicate filename");
  return {};
}

Status ZipWriter::copy_span(int from_fd, uint64_t offset, uint64_t length) {
  std::string chunk;
  while (length > 0) {
    size_t piece = length < kCopyChunk ? static_cast<size_t>(length) : kCopyChunk;
    chunk.resize(piece);
    size_t got = 0;
    while (got < piece) {
      ssize_t n = ::pread(from_fd, chunk.data() + got, piece - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return io_error(errno);
      // The source ended before the promised length; going on would leave an entry shorter than
      // its record says.
      if (n == 0) return Error::msg("i/o error: failed to fill whole buffer");
      got += static_cast<size_t>(n);
    }
    if (auto written = put(chunk.data(), piece); !written) return written;
    offset += piece;
    length -= piece;
  }
  return {};
}

// Carries an entry over in its compressed form, so it needs neither a password nor a new checksum.
// With `new_name` the local header is rebuilt around the new name; otherwise it is copied
// unchanged.
Status ZipWriter::copy_raw(ZipArchive& source, size_t index, const std::optional<std::string>& new_name) {
  if (auto closed = close_file(); !closed) return closed;
  auto header = source.local_header(index);
  if (!header) return header.error();
  const zipcd::LocalHeader& local = *header.value();
  const zipcd::CentralEntry& entry = source.entries()[index];
  // Worked out before any byte of this entry is written, so a failure here adds nothing of it to
  // the output.
  auto descriptor = zipcd::data_descriptor_length(source.source(), entry, local);
  if (!descriptor.ok()) return Error::msg(descriptor.error);

  // offset_ is read after close_file(), which may still have written the tail of the previous
  // entry. The ZIP64 field is taken out because central_bytes() makes a new one from the full
  // values.
  CentralRecord record{entry.raw_name, entry.version_made_by, entry.version_needed, entry.flags, entry.method,
                       {entry.dos_date, entry.dos_time}, entry.crc32, entry.packed, entry.size,
                       entry.internal_attributes, entry.external_attributes, offset_,
                       zipcd::strip_extra(entry.extra, zipcd::kExtraZip64), entry.comment};
  if (!new_name) {
    // Inserted without a duplicate check, so an archive that already holds a name twice can still
    // be copied; a later claim of that name is refused.
    names_.insert(entry.raw_name);
    if (auto copied = copy_span(source.fd(), local.header_offset, local.header_length); !copied) return copied;
  } else {
    // Only the name changes; a Unicode path field would still name the old one.
    if (auto claimed = claim_name(*new_name); !claimed) return claimed;
    record.name = *new_name;
    record.extra = zipcd::strip_extra(record.extra, zipcd::kExtraUnicodePath);
    if (!is_ascii(*new_name)) record.flags |= zipcd::kFlagUtf8;
    // The fixed part of a local header is 30 bytes. Just the flags at 6, the name length at 26 and
    // the extra length at 28 are changed; sizes, checksum and time stay.
    std::string fixed(30, '\0');
    std::string error;
    if (!source.source().read_at(local.header_offset, fixed.data(), fixed.size(), error)) {
      return Error::msg("i/o error: " + error);
    }
    // A ZIP64 field stays in the local extra, because the size fields kept in the fixed part may
    // point to it.
    std::string local_extra = zipcd::strip_extra(local.extra, zipcd::kExtraUnicodePath);
    if (new_name->size() > 0xFFFF) return invalid("File name too long");
    uint16_t flags = local.flags | (is_ascii(*new_name) ? 0 : zipcd::kFlagUtf8);
    set16(fixed, 6, flags);
    set16(fixed, 26, static_cast<uint16_t>(new_name->size()));
    set16(fixed, 28, static_cast<uint16_t>(local_extra.size()));
    std::string bytes = fixed + *new_name + local_extra;
    if (auto written = put(bytes.data(), bytes.size()); !written) return written;
  }
  // A data descriptor follows the packed data and has to move with it: 1000 packed bytes and a
  // 16-byte descriptor make a span of 1016.
  if (auto copied = copy_span(source.fd(), local.data_offset, entry.packed + *descriptor.value); !copied) {
    return copied;
  }
  records_.push_back(std::move(record));
  return {};
}

// Writes a header with checksum and sizes still open; close_file() patches them. `large_file` must
// be chosen now, since room for 64-bit sizes cannot be inserted once data follows.
Status ZipWriter::start_file(const std::string& name, const NewFileOptions& options) {
  if (auto closed = close_file(); !closed) return closed;
  if (name.size() > 0xFFFF) return invalid("File name too long");
  if (auto claimed = claim_name(name); !claimed) return claimed;
  uint16_t flags = is_ascii(name) ? 0 : zipcd::kFlagUtf8;
  uint16_t version = options.large_file ? kVersionZip64 : kVersionDeflate;
  CentralRecord record{name, static_cast<uint16_t>(kMadeByUnix | version), version, flags, kMethodDeflate,
                       options.time, 0, 0, 0, 0, options.unix_mode.value_or(kFileMode) << 16, offset_, {}, {}};
  std::string header;
  le32(header, kLocalSignature);
  le16(header, version);
  le16(header, flags);
  le16(header, kMethodDeflate);
  le16(header, options.time.time);
  le16(header, options.time.date);
  le32(header, 0);
  le32(header, options.large_file ? kMax32 : 0);
  le32(header, options.large_file ? kMax32 : 0);
  le16(header, name.size());
  // Two bytes of id, two of length and two 8-byte sizes make 20.
  le16(header, options.large_file ? 20 : 0);
  header += name;
  if (options.large_file) {
    le16(header, zipcd::kExtraZip64);
    le16(header, 16);
    le64(header, 0);
    le64(header, 0);
  }
  auto file = std::make_unique<OpenFile>();
  // The index the record gets when it is pushed below.
  file->record = records_.size();
  file->header_offset = offset_;
  file->large_file = options.large_file;
  file->crc = crc32(0L, Z_NULL, 0);
  file->size = 0;
  std::memset(&file->stream, 0, sizeof file->stream);
  // Negative window bits ask for raw deflate without the zlib wrapper, as ZIP requires.
  if (deflateInit2(&file->stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Error::msg("i/o error: the compressor could not start");
  }
  // Stored before put(), so the destructor frees the compressor if writing the header fails.
  open_ = std::move(file);
  records_.push_back(std::move(record));
  return put(header.data(), header.size());
}

Status ZipWriter::write(const char* data, size_t size) {
  if (!open_) return Error::msg("i/o error: no entry is open");
  open_->size += size;
  // Refused before compressing, because a header without the ZIP64 field cannot hold the size.
  if (!open_->large_file && open_->size > kMax32) return Error::msg("Large file option has not been set");
  // zlib takes at most 4 GiB - 1 per call.
  while (size > 0) {
    uInt piece = static_cast<uInt>(size < (1u << 30) ? size : (1u << 30));
    open_->crc = crc32(open_->crc, reinterpret_cast<const Bytef*>(data), piece);
    open_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    open_->stream.avail_in = piece;
    char out[64 * 1024];
    // A full output buffer may mean more is waiting, so the loop runs until one comes back with
    // room left. By then zlib has taken all of the input, and the caller's memory is not needed
    // after the return.
    do {
      open_->stream.next_out = reinterpret_cast<Bytef*>(out);
      open_->stream.avail_out = sizeof out;
      deflate(&open_->stream, Z_NO_FLUSH);
      size_t produced = sizeof out - open_->stream.avail_out;
      if (produced > 0) {
        if (auto written = put(out, produced); !written) return written;
      }
    } while (open_->stream.avail_out == 0);
    data += piece;
    size -= piece;
  }
  return {};
}

Status ZipWriter::close_file() {
  if (!open_) return {};
  // From here open_ is empty even if closing fails, so each way out has to call deflateEnd()
  // itself.
  std::unique_ptr<OpenFile> file = std::move(open_);
  char out[64 * 1024];
  int rc;
  do {
    file->stream.next_in = nullptr;
    file->stream.avail_in = 0;
    file->stream.next_out = reinterpret_cast<Bytef*>(out);
    file->stream.avail_out = sizeof out;
    // Z_FINISH answers Z_OK while output is still waiting. An entry that got no data still yields
    // a short, valid stream.
    rc = deflate(&file->stream, Z_FINISH);
    size_t produced = sizeof out - file->stream.avail_out;
    if (produced > 0) {
      if (auto written = put(out, produced); !written) {
        deflateEnd(&file->stream);
        return written;
      }
    }
  } while (rc == Z_OK);
  uint64_t packed = file->stream.total_out;
  deflateEnd(&file->stream);
  // Checked apart from the input size: data that does not compress grows a little and can cross
  // the limit by itself.
  if (!file->large_file && packed > kMax32) return Error::msg("Large file option has not been set");

  CentralRecord& record = records_[file->record];
  record.crc32 = static_cast<uint32_t>(file->crc);
  record.packed = packed;
  record.size = file->size;
  std::string sizes;
  le32(sizes, record.crc32);
  if (!file->large_file) {
    le32(sizes, packed);
    le32(sizes, file->size);
    // Checksum, packed size and size lie in a row at 14, 18 and 22 of the header.
    return patch(file->header_offset + 14, sizes);
  }
  // The 32-bit sizes stay at 0xFFFFFFFF to point to the ZIP64 field, so just the checksum is
  // patched here.
  if (auto patched = patch(file->header_offset + 14, sizes); !patched) return patched;
  std::string wide;
  le64(wide, file->size);
  le64(wide, packed);
  // Skips the fixed header, the name and the field's id and length: for "a.txt" at 1000 that is
  // 1000 + 30 + 5 + 4 = 1039. The order is size, then packed, the reverse of the 32-bit fields.
  return patch(file->header_offset + 30 + record.name.size() + 4, wide);
}

Status ZipWriter::add_folder(const std::string& raw) {
  if (auto closed = close_file(); !closed) return closed;
  std::string name = raw;
  // The closing slash marks a folder in ZIP. It is added before the name is claimed, so "docs" and
  // "docs/" count as one.
  if (name.empty() || (name.back() != '/' && name.back() != '\\')) name += '/';
  if (name.size() > 0xFFFF) return invalid("File name too long");
  if (auto claimed = claim_name(name); !claimed) return claimed;
  uint16_t flags = is_ascii(name) ? 0 : zipcd::kFlagUtf8;
  // The date packs year 0 (1980), month 1 and day 1, the earliest valid DOS date.
  zipcd::DosTime time{0x0021, 0x0000};
  CentralRecord record{name, static_cast<uint16_t>(kMadeByUnix | kVersionDeflate), kVersionDeflate, flags,
                       kMethodStored, time, 0, 0, 0, 0, (kFolderMode << 16) | kDosFolder, offset_, {}, {}};
  std::string header;
  le32(header, kLocalSignature);
  le16(header, kVersionDeflate);
  le16(header, flags);
  le16(header, kMethodStored);
  le16(header, time.time);
  le16(header, time.date);
  // A folder has no data, so these zeros are final and no entry is left open.
  le32(header, 0);
  le32(header, 0);
  le32(header, 0);
  le16(header, name.size());
  le16(header, 0);
  header += name;
  records_.push_back(std::move(record));
  return put(header.data(), header.size());
}

std::string ZipWriter::central_bytes(const CentralRecord& record) const {
  std::string zip64;
  // The field holds just the values that do not fit, in this fixed order; readers tell which by
  // the clamped 32-bit fields. A 5 GiB file packed to 1 GiB at offset 100 gets its size alone, 8
  // bytes.
  if (record.size >= kMax32) le64(zip64, record.size);
  if (record.packed >= kMax32) le64(zip64, record.packed);
  if (record.local_offset >= kMax32) le64(zip64, record.local_offset);
  std::string extra;
  if (!zip64.empty()) {
    le16(extra, zipcd::kExtraZip64);
    le16(extra, zip64.size());
    extra += zip64;
  }
  extra += record.extra;
  if (extra.size() > 0xFFFF) extra = record.extra;  // an over-full field keeps what it had
  uint16_t needed = record.version_needed;
  if (!zip64.empty() && needed < kVersionZip64) needed = kVersionZip64;
  std::string out;
  le32(out, kCentralSignature);
  le16(out, record.version_made_by);
  le16(out, needed);
  le16(out, record.flags);
  le16(out, record.method);
  le16(out, record.time.time);
  le16(out, record.time.date);
  le32(out, record.crc32);
  le32(out, clamp32(record.packed));
  le32(out, clamp32(record.size));
  le16(out, record.name.size());
  le16(out, extra.size());
  le16(out, record.comment.size());
  le16(out, 0);
  le16(out, record.internal_attributes);
  le32(out, record.external_attributes);
  le32(out, clamp32(record.local_offset));
  out += record.name;
  out += extra;
  out += record.comment;
  return out;
}

Status ZipWriter::finish(const std::string& comment) {
  if (auto closed = close_file(); !closed) return closed;
  // Taken after close_file(), when offset_ stands right behind the last entry.
  uint64_t central_offset = offset_;
  for (const auto& record : records_) {
    std::string bytes = central_bytes(record);
    if (auto written = put(bytes.data(), bytes.size()); !written) return written;
  }
  uint64_t central_size = offset_ - central_offset;
  uint64_t count = records_.size();
  // 0xFFFF entries already need ZIP64, because that count is the marker for it.
  bool zip64 = count >= 0xFFFF || central_offset >= kMax32 || central_size >= kMax32;
  std::string end;
  if (zip64) {
    // `end` is put in one piece with nothing before it, so its first record lands exactly here.
    uint64_t zip64_end = offset_;
    le32(end, kZip64EndSignature);
    // The record's length after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    le64(end, 44);
    le16(end, kMadeByUnix | kVersionZip64);
    le16(end, kVersionZip64);
    le32(end, 0);
    le32(end, 0);
    le64(end, count);
    le64(end, count);
    le64(end, central_size);
    le64(end, central_offset);
    le32(end, kZip64LocatorSignature);
    le32(end, 0);
    le64(end, zip64_end);
    le32(end, 1);
  }
  le32(end, kEndSignature);
  le16(end, 0);
  le16(end, 0);
  le16(end, count >= 0xFFFF ? 0xFFFF : count);
  le16(end, count >= 0xFFFF ? 0xFFFF : count);
  le32(end, clamp32(central_size));
  le32(end, clamp32(central_offset));
  // The comment's length field has 16 bits, so a longer comment is cut to 65535 bytes.
  std::string kept = comment.substr(0, 0xFFFF);
  le16(end, kept.size());
  end += kept;
  if (auto written = put(end.data(), end.size()); !written) return written;
  if (auto flushed = flush(); !flushed) return flushed;
  // Cuts off what a longer earlier content of the file would leave behind the archive's end.
  if (::ftruncate(fd_, static_cast<off_t>(offset_)) != 0) return io_error(errno);
  return {};
}

}  // namespace bm::zipfs
