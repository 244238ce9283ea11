/*
 * Finds a ZIP archive's directory from the end of the file backwards, turns its records into
 * entries, and locates an entry's data through its local header. read_directory looks for the
 * classic end record, lets a ZIP64 one override it, works out how many bytes were prepended, and
 * parses the central records. Its entries carry absolute offsets, which read_local_header needs;
 * that result in turn feeds data_descriptor_length. Bytes come in through a Source, and failures
 * travel back as an Outcome with error text and no value. The name, date and extra-field helpers
 * share no state.
 */
#include "zipcd.h"

#include <errno.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zipcd {

namespace {

// These are the four signature bytes read as little-endian numbers, so they compare directly with
// what u32 returns.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr size_t kEndLength = 22;
constexpr size_t kZip64EndLength = 56;
constexpr size_t kZip64LocatorLength = 20;
constexpr size_t kCentralLength = 46;
constexpr size_t kLocalLength = 30;
// Read beyond the central record's name and extra lengths at once, for local
// extra fields a little longer than the central ones (Info-ZIP's time field).
constexpr uint64_t kLocalSlack = 32;
// The comment length is a 16-bit field, so a comment pushes the end record back by 65535 bytes at
// most.
constexpr size_t kMaxComment = 0xFFFF;

const std::string kInvalid = "invalid Zip archive: ";
const std::string kUnsupported = "unsupported Zip archive: ";

// These readers build little-endian values byte by byte, so they need no alignment and give the
// same result on any host. They check no bounds: the caller must have made sure that 2, 4 or 8
// bytes are there.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t u64(const unsigned char* p) { return u32(p) | (static_cast<uint64_t>(u32(p + 4)) << 32); }
const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

template <class T>
Outcome<T> fail(std::string error) {
  return Outcome<T>{std::nullopt, std::move(error)};
}

// An empty read succeeds without asking the source, so a zero-length directory needs no special
// case.
bool read_string(const Source& source, uint64_t offset, size_t length, std::string& out, std::string& error) {
  out.resize(length);
  if (length == 0) return true;
  return source.read_at(offset, out.data(), length, error);
}

// Both kinds of end record fill this one struct. Later code needs `zip64` only to learn where the
// directory ends: before the ZIP64 record when set, before the classic one otherwise.
struct EndRecord {
  uint64_t position = 0;  // of the classic end record
  uint64_t entries = 0;
  uint64_t central_size = 0;
  uint64_t central_offset = 0;  // as stored
  uint64_t zip64_end_position = 0;
  bool zip64 = false;
  std::string comment;
};

Outcome<EndRecord> find_classic_end(const Source& source) {
  uint64_t size = source.size();
  if (size < kEndLength) return fail<EndRecord>(kInvalid + "Could not find central directory end");
  // For a file of 100000 bytes the window starts at 100000 - 22 - 65535 = 34443; a file no longer
  // than 65557 bytes is read whole.
  uint64_t window_start = size > kEndLength + kMaxComment ? size - kEndLength - kMaxComment : 0;
  std::string window;
  std::string error;
  if (!read_string(source, window_start, size - window_start, window, error)) {
    return fail<EndRecord>("i/o error: " + error);
  }
  // Scans from the back, so the last match wins over an end record inside a stored inner archive.
  // The post-decrement makes size - 22 the first position tried and stops after position 0 without
  // the unsigned index wrapping.
  for (size_t pos = window.size() - kEndLength + 1; pos-- > 0;) {
    const unsigned char* p = bytes(window) + pos;
    if (u32(p) != kEndSignature) continue;
    uint16_t comment_length = u16(p + 20);
    // The signature can turn up by chance inside a comment; a comment length running past the end
    // of the file rules such a match out. Bytes left over after the comment are accepted.
    if (pos + kEndLength + comment_length > window.size()) continue;
    if (u16(p + 4) != 0 || u16(p + 6) != 0) {
      return fail<EndRecord>(kUnsupported + "Support for multi-disk files is not implemented");
    }
    EndRecord end;
    end.position = window_start + pos;
    end.entries = u16(p + 10);
    end.central_size = u32(p + 12);
    end.central_offset = u32(p + 16);
    end.comment.assign(window, pos + kEndLength, comment_length);
    return Outcome<EndRecord>{end, {}};
  }
  return fail<EndRecord>(kInvalid + "Could not find central directory end");
}

// Replaces the classic fields by the ZIP64 end record's when a locator precedes the end record.
Outcome<EndRecord> read_zip64_end(const Source& source, EndRecord end) {
  // Too close to the start for a locator to fit, so the classic values stand. The test also keeps
  // the subtraction below from wrapping.
  if (end.position < kZip64LocatorLength) return Outcome<EndRecord>{end, {}};
  unsigned char locator[kZip64LocatorLength];
  std::string error;
  if (!source.read_at(end.position - kZip64LocatorLength, locator, sizeof locator, error)) {
    return fail<EndRecord>("i/o error: " + error);
  }
  // Having no locator is normal for an archive without ZIP64 records, not an error.
  if (u32(locator) != kZip64LocatorSignature) return Outcome<EndRecord>{end, {}};
  if (u32(locator + 4) != 0 || u32(locator + 16) > 1) {
    return fail<EndRecord>(kUnsupported + "Support for multi-disk files is not implemented");
  }
  uint64_t stored = u64(locator + 8);
  // With data prepended to the archive the stored offset is short by its length.
  uint64_t expected = end.position - kZip64LocatorLength >= kZip64EndLength
                          ? end.position - kZip64LocatorLength - kZip64EndLength
                          : 0;
  unsigned char record[kZip64EndLength];
  // The stored offset comes first, then the place right before the locator. With the end record at
  // 10000 and 1000 bytes prepended, the stored offset is 8924 and misses, while 10000 - 20 - 56 =
  // 9924 hits.
  for (uint64_t candidate : {stored, expected}) {
    if (candidate + kZip64EndLength > end.position) continue;
    if (!source.read_at(candidate, record, sizeof record, error)) return fail<EndRecord>("i/o error: " + error);
    if (u32(record) != kZip64EndSignature) continue;
    if (u32(record + 16) != 0 || u32(record + 20) != 0) {
      return fail<EndRecord>(kUnsupported + "Support for multi-disk files is not implemented");
    }
    end.zip64 = true;
    end.zip64_end_position = candidate;
    end.entries = u64(record + 32);
    end.central_size = u64(record + 40);
    end.central_offset = u64(record + 48);
    return Outcome<EndRecord>{end, {}};
  }
  // A locator was present, so the classic fields are not used as a fallback: they may hold nothing
  // but overflow markers.
  return fail<EndRecord>(kInvalid + "Invalid zip64 end of central directory record");
}

// Sizes and offset that do not fit 32 bits live in the ZIP64 extra block.
bool apply_zip64_extra(CentralEntry& entry, uint32_t size32, uint32_t packed32, uint32_t offset32) {
  // The block holds just the marked fields, in the order size, packed, offset. If size and offset
  // are marked but packed is not, bytes 0 to 7 are the size and 8 to 15 the offset; taking packed
  // as well would misread the offset.
  bool need_size = size32 == kZip64Marker;
  bool need_packed = packed32 == kZip64Marker;
  bool need_offset = offset32 == kZip64Marker;
  if (!need_size && !need_packed && !need_offset) return true;
  for (const auto& block : extra_blocks(entry.extra)) {
    if (block.id != kExtraZip64) continue;
    const unsigned char* p = bytes(block.data);
    size_t left = block.data.size();
    auto take = [&](uint64_t& field) {
      if (left < 8) return false;
      field = u64(p);
      p += 8;
      left -= 8;
      return true;
    };
    if (need_size && !take(entry.size)) return false;
    if (need_packed && !take(entry.packed)) return false;
    if (need_offset && !take(entry.local_offset)) return false;
    return true;
  }
  // A marker without a ZIP64 block leaves the real value unknown, so the entry is refused.
  return false;
}

}  // namespace

// pread may return fewer bytes than asked for, so the loop goes on until the range is full. It
// does not move the descriptor's file position, so reads may come in any order.
bool FileSource::read_at(uint64_t offset, void* out, size_t length, std::string& error) const {
  auto* cursor = static_cast<char*>(out);
  while (length > 0) {
    ssize_t got = ::pread(fd_, cursor, length, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::string(std::strerror(errno)) + " (os error " + std::to_string(errno) + ")";
      return false;
    }
    // The file ended before the range was filled, for instance because it is shorter than the size
    // given to the constructor.
    if (got == 0) {
      error = "failed to fill whole buffer";
      return false;
    }
    cursor += got;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<size_t>(got);
  }
  return true;
}

bool WindowedSource::read_at(uint64_t offset, void* out, size_t length, std::string& error) const {
  // Comparing by subtraction, with the offset tested first, keeps a huge offset or length from
  // wrapping past the check.
  const bool inside = offset >= start_ && offset - start_ <= bytes_.size() && bytes_.size() - (offset - start_) >= length;
  if (!inside) {
    const uint64_t size = source_.size();
    if (offset > size || size - offset < length) {
      error = "failed to fill whole buffer";
      return false;
    }
    // The window grows for a longer read and shrinks near the end of the source. With a window of
    // 65536, a 30-byte read at 1000 in a 50000-byte source loads 49000 bytes.
    bytes_.resize(static_cast<size_t>(std::min<uint64_t>(size - offset, std::max(length, window_))));
    start_ = offset;
    if (!source_.read_at(offset, bytes_.data(), bytes_.size(), error)) {
      // The buffer may be partly overwritten, so it is emptied; otherwise a later read could copy
      // wrong bytes from it.
      bytes_.clear();
      return false;
    }
  }
  if (length > 0) std::memcpy(out, bytes_.data() + (offset - start_), length);
  return true;
}

bool MemorySource::read_at(uint64_t offset, void* out, size_t length, std::string& error) const {
  if (offset > bytes_.size() || bytes_.size() - offset < length) {
    error = "failed to fill whole buffer";
    return false;
  }
  std::memcpy(out, bytes_.data() + offset, length);
  return true;
}

bool CentralEntry::is_folder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

// The upper half of external_attributes is read as a Unix mode only when the high byte of
// version_made_by is 3, for Unix. With 0xA1FF0000 the mode is octal 0120777, whose type bits equal
// kLink.
bool CentralEntry::is_symlink() const {
  constexpr uint32_t kTypeMask = 0170000;
  constexpr uint32_t kLink = 0120000;
  bool made_on_unix = (version_made_by >> 8) == 3;
  return made_on_unix && ((external_attributes >> 16) & kTypeMask) == kLink;
}

Outcome<Directory> read_directory(const Source& source) {
  auto classic = find_classic_end(source);
  if (!classic.ok()) return fail<Directory>(classic.error);
  auto end_outcome = read_zip64_end(source, *classic.value);
  if (!end_outcome.ok()) return fail<Directory>(end_outcome.error);
  const EndRecord& end = *end_outcome.value;

  // The directory is taken to end exactly where the end record in use begins. Its start is found
  // by counting back central_size bytes, not from the stored offset, which may be short.
  uint64_t central_end = end.zip64 ? end.zip64_end_position : end.position;
  if (end.central_size > central_end) return fail<Directory>(kInvalid + "Invalid central directory size or offset");
  uint64_t central_start = central_end - end.central_size;
  if (end.central_offset > central_start) return fail<Directory>(kInvalid + "Invalid central directory size or offset");
  // If the directory really starts at 6000 and the record says 5000, then 1000 bytes precede the
  // archive, and a local header stored as 200 is at 1200.
  uint64_t prepended = central_start - end.central_offset;
  // A record takes at least 46 bytes, so 100 bytes hold 2 at most. This bounds the reserve below,
  // whose count comes from the file.
  if (end.entries > end.central_size / kCentralLength) {
    return fail<Directory>(kInvalid + "Number of files in central directory exceeds its size");
  }

  std::string central;
  std::string error;
  if (!read_string(source, central_start, end.central_size, central, error)) {
    return fail<Directory>("i/o error: " + error);
  }
  Directory directory;
  directory.central_offset = central_start;
  directory.comment = end.comment;
  directory.entries.reserve(end.entries);
  size_t pos = 0;
  for (uint64_t i = 0; i < end.entries; ++i) {
    // `pos` moves only over lengths already checked, so it never passes the end and the
    // subtraction cannot wrap. One bad record fails the whole call; no partial list is returned.
    if (central.size() - pos < kCentralLength || u32(bytes(central) + pos) != kCentralSignature) {
      return fail<Directory>(kInvalid + "Invalid Central Directory header");
    }
    const unsigned char* p = bytes(central) + pos;
    CentralEntry entry;
    entry.version_made_by = u16(p + 4);
    entry.version_needed = u16(p + 6);
    entry.flags = u16(p + 8);
    entry.method = u16(p + 10);
    entry.dos_time = u16(p + 12);
    entry.dos_date = u16(p + 14);
    entry.crc32 = u32(p + 16);
    uint32_t packed32 = u32(p + 20);
    uint32_t size32 = u32(p + 24);
    size_t name_length = u16(p + 28);
    size_t extra_length = u16(p + 30);
    size_t comment_length = u16(p + 32);
    entry.internal_attributes = u16(p + 36);
    entry.external_attributes = u32(p + 38);
    uint32_t offset32 = u32(p + 42);
    if (central.size() - pos - kCentralLength < name_length + extra_length + comment_length) {
      return fail<Directory>(kInvalid + "Invalid Central Directory header");
    }
    size_t field = pos + kCentralLength;
    entry.raw_name.assign(central, field, name_length);
    entry.extra.assign(central, field + name_length, extra_length);
    entry.comment.assign(central, field + name_length + extra_length, comment_length);
    // The 32-bit values go in first, and apply_zip64_extra then replaces those that are markers.
    // It reads entry.extra, which must be filled before the call.
    entry.packed = packed32;
    entry.size = size32;
    entry.local_offset = offset32;
    if (!apply_zip64_extra(entry, size32, packed32, offset32)) {
      return fail<Directory>(kInvalid + "Invalid zip64 extra field");
    }
    // Tested once the ZIP64 value is in, since a 64-bit offset plus the prepended length could
    // wrap to a small number that looks valid.
    if (entry.local_offset > UINT64_MAX - prepended) return fail<Directory>(kInvalid + "Invalid local header offset");
    entry.local_offset += prepended;
    entry.name = decode_name(entry.raw_name, entry.flags, entry.extra);
    directory.entries.push_back(std::move(entry));
    pos = field + name_length + extra_length + comment_length;
  }
  return Outcome<Directory>{std::move(directory), {}};
}

Outcome<LocalHeader> read_local_header(const Source& source, const CentralEntry& entry) {
  std::string error;
  if (entry.local_offset > source.size() || source.size() - entry.local_offset < kLocalLength) {
    return fail<LocalHeader>(kInvalid + "Invalid local file header");
  }
  // One read for the fixed part, the name and the extra field as the central
  // record gives them (the local ones nearly always match); more only when
  // the local fields are longer.
  uint64_t expected = kLocalLength + entry.raw_name.size() + entry.extra.size() + kLocalSlack;
  std::string head;
  // Cut to what the source has left, so a header near the end can still be read; the check above
  // guarantees the 30 fixed bytes.
  if (!read_string(source, entry.local_offset, std::min(expected, source.size() - entry.local_offset), head, error)) {
    return fail<LocalHeader>("i/o error: " + error);
  }
  const unsigned char* fixed = bytes(head);
  if (u32(fixed) != kLocalSignature) return fail<LocalHeader>(kInvalid + "Invalid local file header");
  LocalHeader local;
  local.flags = u16(fixed + 6);
  local.header_offset = entry.local_offset;
  size_t name_length = u16(fixed + 26);
  size_t extra_length = u16(fixed + 28);
  local.header_length = kLocalLength + name_length + extra_length;
  local.data_offset = entry.local_offset + local.header_length;
  // The packed size comes from the central record, as a local header may leave it 0 when a data
  // descriptor follows. Past this check the header and data lie within the source, which the
  // second read and data_descriptor_length rely on.
  if (local.data_offset > source.size() || source.size() - local.data_offset < entry.packed) {
    return fail<LocalHeader>(kInvalid + "Invalid local file header");
  }
  // Only the missing part is read. With a 10-byte name and no central extra field, 72 bytes are in
  // hand; a local extra field of 40 makes the header 80 long, so 8 more follow.
  if (head.size() < local.header_length) {
    std::string rest;
    if (!read_string(source, entry.local_offset + head.size(), local.header_length - head.size(), rest, error)) {
      return fail<LocalHeader>("i/o error: " + error);
    }
    head += rest;
  }
  local.raw_name.assign(head, kLocalLength, name_length);
  local.extra.assign(head, kLocalLength + name_length, extra_length);
  return Outcome<LocalHeader>{std::move(local), {}};
}

Outcome<uint64_t> data_descriptor_length(const Source& source, const CentralEntry& entry,
                                         const LocalHeader& local) {
  if ((local.flags & kFlagDataDescriptor) == 0) return Outcome<uint64_t>{0, {}};
  bool zip64 = false;
  // A ZIP64 block in the local extra field, whatever it holds, means two 8-byte sizes in the
  // descriptor instead of two 4-byte ones.
  for (const auto& block : extra_blocks(local.extra)) zip64 = zip64 || block.id == kExtraZip64;
  uint64_t sizes = zip64 ? 16 : 8;
  uint64_t at = local.data_offset + entry.packed;
  unsigned char signature[4];
  std::string error;
  if (source.size() - at < 4 + sizes) return fail<uint64_t>(kInvalid + "Invalid data descriptor");
  if (!source.read_at(at, signature, sizeof signature, error)) return fail<uint64_t>("i/o error: " + error);
  // The signature is optional: the CRC and sizes make 12 or 20 bytes, and the signature brings
  // that to 16 or 24. The check above covers the shortest form, so reading the signature stays in
  // range.
  uint64_t length = 4 + sizes + (u32(signature) == kDescriptorSignature ? 4 : 0);
  if (source.size() - at < length) return fail<uint64_t>(kInvalid + "Invalid data descriptor");
  return Outcome<uint64_t>{length, {}};
}

std::string sanitize_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = bytes(text);
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= n;
    uint32_t cp = 0;
    if (valid) {
      // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3
      // A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
      cp = length == 1 ? c : c & (0x7F >> length);
      for (size_t k = 1; k < length && valid; ++k) {
        valid = (p[i + k] & 0xC0) == 0x80;
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
      static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // The minimum turns down overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
      // must reach. Surrogates are not allowed in UTF-8 either.
      valid = valid && cp >= kMin[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only one byte is given up, so decoding can pick up again at the next. A cut-off E2 82 at
      // the end yields two replacement characters.
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

std::string cp437_to_utf8(std::string_view raw) {
  static constexpr char16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::string out;
  out.reserve(raw.size());
  // The loop variable must be unsigned: where char is signed, bytes from 0x80 up would be negative
  // and pass for ASCII.
  for (unsigned char c : raw) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char16_t cp = kHigh[c - 0x80];
    // Table values are 16-bit, so two or three UTF-8 bytes are enough. 0x00E9 becomes C3 A9, and
    // 0x2502 becomes E2 94 82.
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string decode_name(std::string_view raw, uint16_t flags, std::string_view extra) {
  if ((flags & kFlagUtf8) != 0) return sanitize_utf8(raw);
  for (const auto& block : extra_blocks(extra)) {
    // The block is a version byte of 1, the CRC-32 of the raw name, then the UTF-8 name, hence at
    // least 5 bytes.
    if (block.id != kExtraUnicodePath || block.data.size() < 5 || block.data[0] != 1) continue;
    uint32_t stored_crc = u32(bytes(block.data) + 1);
    uint32_t name_crc = static_cast<uint32_t>(::crc32(0L, bytes(raw), static_cast<uInt>(raw.size())));
    // A tool that renames an entry but keeps this block leaves it stale; the CRC then differs and
    // the block is passed over.
    if (stored_crc == name_crc) return sanitize_utf8(block.data.substr(5));
  }
  return cp437_to_utf8(raw);
}

std::string archive_path(std::string_view decoded_name) {
  std::string path(decoded_name);
  std::replace(path.begin(), path.end(), '\\', '/');
  size_t first = path.find_first_not_of('/');
  // An empty name, or one made of slashes only, gives an empty path. Slashes inside a path stay,
  // doubled ones too.
  if (first == std::string::npos) return {};
  size_t last = path.find_last_not_of('/');
  return path.substr(first, last - first + 1);
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end and one formula serves for the
  // month lengths. January and February belong to the year before.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01, so that date yields 4 * 146097 +
  // 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out so that dividing by 365 gives the year within the 400-year era. For
  // 1970-01-01, (135080 - 92 + 3 - 0) / 365 = 369, and 1600 + 369 is its March-based year.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// The date word holds 7 bits of years since 1980, 4 of month and 5 of day; the time word holds
// hour, minute and half seconds. Date 0x0021 with time 0 is 1980-01-01, or 315532800000. No valid
// result is as early as 1970, so 0 means invalid only.
int64_t dos_to_unix_ms(uint16_t dos_date, uint16_t dos_time) {
  int64_t year = 1980 + (dos_date >> 9);
  unsigned month = (dos_date >> 5) & 0x0F;
  unsigned day = dos_date & 0x1F;
  unsigned hour = dos_time >> 11;
  unsigned minute = (dos_time >> 5) & 0x3F;
  unsigned second_field = dos_time & 0x1F;
  static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day == 0) return 0;
  unsigned month_days = kMonthDays[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
  if (day > month_days || hour > 23 || minute > 59 || second_field == 31) return 0;
  // A field of 30 would be second 60, so it is held at 58 to stay within the minute; 31 was
  // refused above.
  unsigned second = second_field == 30 ? 58 : second_field * 2;
  int64_t days = days_from_civil(year, month, day);
  return days * 86'400'000 + (hour * 3600 + minute * 60 + second) * int64_t{1000};
}

std::optional<DosTime> dos_from_unix_ms(int64_t ms) {
  int64_t seconds = ms / 1000;
  int64_t days = seconds / 86400;
  int64_t of_day = seconds % 86400;
  // Division truncates toward zero, so times before 1970 leave a negative remainder. Second -1
  // becomes 86399 of the day before.
  if (of_day < 0) {
    of_day += 86400;
    --days;
  }
  int64_t year;
  unsigned month, day;
  civil_from_days(days, year, month, day);
  // The year field has 7 bits, so 1980 + 127 = 2107 is the last year it can hold.
  if (year < 1980 || year > 2107) return std::nullopt;
  auto hour = static_cast<unsigned>(of_day / 3600);
  auto minute = static_cast<unsigned>(of_day / 60 % 60);
  auto second = static_cast<unsigned>(of_day % 60);
  return DosTime{static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day),
                 static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2)};
}

// The blocks are views into `extra`, so its bytes must outlive them. A block whose length runs
// past the end stops the scan without an error, and those before it are kept.
std::vector<ExtraBlock> extra_blocks(std::string_view extra) {
  std::vector<ExtraBlock> blocks;
  size_t pos = 0;
  while (extra.size() - pos >= 4) {
    uint16_t id = u16(bytes(extra) + pos);
    size_t length = u16(bytes(extra) + pos + 2);
    if (extra.size() - pos - 4 < length) break;
    blocks.push_back({id, extra.substr(pos + 4, length)});
    pos += 4 + length;
  }
  return blocks;
}

std::string strip_extra(std::string_view extra, uint16_t id) {
  std::string out;
  size_t pos = 0;
  while (extra.size() - pos >= 4) {
    uint16_t block_id = u16(bytes(extra) + pos);
    size_t length = u16(bytes(extra) + pos + 2);
    if (extra.size() - pos - 4 < length) break;
    // A kept block is copied with its 4-byte header, so it stays byte for byte the same; every
    // whole block with `id` is dropped.
    if (block_id != id) out.append(extra.substr(pos, 4 + length));
    pos += 4 + length;
  }
  // A malformed tail is kept as it was.
  if (pos < extra.size()) out.append(extra.substr(pos));
  return out;
}

}  // namespace zipcd
