/*
 * Checks the two leading strings of a model file and the block after them, then serves single
 * entries of the ZIP archive that follows. read_container_header moves one position through the
 * strings, and parse_skp_container adds ownership of the bytes; read_entry and entry_names reach
 * the archive through that container. Each lookup or listing parses the ZIP directory anew, so
 * nothing is cached between calls. Failures come back as SkpError values, whose kind separates
 * header trouble from trouble in the archive.
 */
#include "skp/skp_container.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "zipcd.h"

namespace skp {

namespace {

constexpr std::string_view kFormatName = "SketchUp Model";
constexpr std::string_view kZipLocalHeader = "PK\x03\x04";

uint8_t byte_at(std::string_view b, size_t i) { return static_cast<uint8_t>(b[i]); }


// Names are compared byte for byte, and the first of several equal ones wins. The pointer leads
// into `directory`, which must outlive its use.
const zipcd::CentralEntry* find_entry(const zipcd::Directory& directory, std::string_view name) {
  for (const auto& entry : directory.entries) {
    if (entry.raw_name == name) return &entry;
  }
  return nullptr;
}

// Raw deflate into exactly `size` bytes; any other length is an error.
bool inflate_exactly(std::string_view packed, std::string& out, uint64_t size, std::string& error) {
  // read_zip_entry has held `size` to kMaxEntryBytes before this allocation, so it also fits
  // zlib's 32-bit avail_out.
  out.assign(size_t(size), '\0');
  z_stream z{};
  // Negative window bits select raw deflate: ZIP entries carry no zlib header or trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    error = "cannot start inflating";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  int status = inflate(&z, Z_FINISH);
  // A full buffer without the end of the stream is ambiguous: only the end marker may be pending,
  // or more data. One spare byte decides it: if inflate fills that byte, the entry is longer than
  // declared.
  if (status == Z_BUF_ERROR && z.avail_out == 0) {
    unsigned char extra = 0;  // more data than the directory declared?
    z.next_out = &extra;
    z.avail_out = 1;
    status = inflate(&z, Z_FINISH);
    if (z.avail_out == 0) status = Z_DATA_ERROR;
  }
  // The total is compared too, because a stream that ends early also reports Z_STREAM_END.
  const bool whole = status == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  if (!whole) error = "compressed data is damaged or does not match its declared size";
  return whole;
}

}  // namespace

// Appends to `out` without clearing it, so after a strict failure the text converted so far
// remains there. An odd last byte is ignored.
bool utf16le_to_utf8(std::string_view units, std::string& out, bool lossy) {
  const size_t count = units.size() / 2;
  auto unit = [&](size_t i) { return uint32_t(byte_at(units, 2 * i) | (uint32_t(byte_at(units, 2 * i + 1)) << 8)); };
  for (size_t i = 0; i < count; ++i) {
    uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      const bool paired = cp <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF;
      if (!paired && !lossy) return false;
      // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      cp = paired ? 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00) : 0xFFFD;
      if (paired) ++i;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      // The lead byte holds the high bits and each following byte six more: U+00E9 becomes C3 A9.
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return true;
}

std::string SkpError::text() const {
  switch (kind) {
    case Kind::NotSketchUp:
      return "not a SketchUp file: " + detail;
    case Kind::MalformedHeader: {
      char at[32];
      std::snprintf(at, sizeof at, "%#llx", static_cast<unsigned long long>(offset));
      // printf's # flag adds no 0x to a zero value, so zero is spelled out.
      return std::string("malformed header at offset ") + (offset == 0 ? "0x0" : at) + ": " + detail;
    }
    case Kind::Zip:
      return "zip error: " + detail;
    case Kind::Io:
      return "io error: " + detail;
  }
  return detail;
}

// `pos` moves only on success; errors report where the string started. For a 14-unit text at 0 the
// count byte is 0x0E, the text begins at 4 and `pos` ends at 4 + 28 = 32.
Expected<std::string, SkpError> read_mfc_string(std::string_view bytes, size_t& pos) {
  const size_t start = pos;
  // The size test must come first, or bytes.size() - 4 would wrap on short input.
  if (bytes.size() < 4 || start > bytes.size() - 4 || byte_at(bytes, start) != 0xFF ||
      byte_at(bytes, start + 1) != 0xFE || byte_at(bytes, start + 2) != 0xFF) {
    return SkpError::header(start, "expected FF FE FF unicode string marker");
  }
  size_t count = byte_at(bytes, start + 3);
  size_t text_at = start + 4;
  // A count byte of FF means that the real count follows as 16 bits, low byte first.
  if (count == 0xFF) {
    if (bytes.size() - start < 6) return SkpError::header(start, "string extends past end of data");
    count = byte_at(bytes, start + 4) | (size_t(byte_at(bytes, start + 5)) << 8);
    text_at = start + 6;
  }
  // The checks above guarantee text_at <= bytes.size(), so the subtraction cannot wrap. `count` is
  // in 16-bit units, hence the doubling.
  if (2 * count > bytes.size() - text_at) return SkpError::header(start, "string extends past end of data");
  std::string text;
  if (!utf16le_to_utf8(bytes.substr(text_at, 2 * count), text)) return SkpError::header(start, "invalid UTF-16");
  pos = text_at + 2 * count;
  return text;
}

Expected<SkpContainer, SkpError> read_container_header(std::string_view bytes) {
  size_t pos = 0;
  auto name = read_mfc_string(bytes, pos);
  if (!name) return name.error;
  // A readable but different name gives NotSketchUp with that name as detail; a missing marker has
  // already given MalformedHeader.
  if (*name != kFormatName) return SkpError{SkpError::Kind::NotSketchUp, *name, 0};
  auto version = read_mfc_string(bytes, pos);
  if (!version) return version.error;
  const size_t zip_at = bytes.size() - pos < 4 ? std::string::npos : bytes.find(kZipLocalHeader, pos);
  if (zip_at == std::string::npos) return SkpError::header(pos, "no embedded ZIP found (PK\\x03\\x04)");
  // At least three bytes must lie before the archive, so that VFF is not matched across its start.
  if (zip_at - pos < 3 || bytes.compare(pos, 3, "VFF") != 0) {
    return SkpError::header(pos, "expected VFF magic after header strings");
  }
  SkpContainer container;
  container.format_name = std::move(*name);
  container.version = std::move(*version);
  container.vff_block = std::string(bytes.substr(pos, zip_at - pos));
  container.zip_offset = zip_at;
  return container;
}

Expected<SkpContainer, SkpError> parse_skp_container(std::string bytes) {
  auto container = read_container_header(bytes);
  // The bytes are moved only after parsing, which reads them through a view. The container keeps
  // copied strings and a numeric offset, so the move invalidates nothing.
  if (container) container->bytes = std::move(bytes);
  return container;
}

Expected<std::string, SkpError> read_zip_entry(std::string_view archive, std::string_view name) {
  zipcd::MemorySource source(archive);
  auto directory = zipcd::read_directory(source);
  if (!directory.ok()) return SkpError::zip(directory.error);
  const auto* entry = find_entry(*directory.value, name);
  if (!entry) return SkpError::zip("no entry named " + std::string(name));
  if (entry->encrypted()) return SkpError::zip("entry " + std::string(name) + " is encrypted");
  if (entry->method != 0 && entry->method != 8) {
    return SkpError::zip("entry " + std::string(name) + " uses unsupported compression method " +
                         std::to_string(entry->method));
  }
  // The declared size is tested before any output buffer is made from it.
  if (entry->size > kMaxEntryBytes) {
    return SkpError::zip("entry " + std::string(name) + " declares " + std::to_string(entry->size) +
                         " bytes, more than the reader accepts");
  }
  // The data position comes from the entry's local header, whose name and extra field can differ
  // in length from the directory's.
  auto local = zipcd::read_local_header(source, *entry);
  if (!local.ok()) return SkpError::zip(local.error);
  const uint64_t data_at = local.value->data_offset;
  // Subtracting after the first test avoids the overflow that data_at + packed could have.
  if (data_at > archive.size() || entry->packed > archive.size() - data_at) {
    return SkpError::io("entry " + std::string(name) + " runs past the end of the file");
  }
  const std::string_view packed = archive.substr(size_t(data_at), size_t(entry->packed));
  std::string out;
  if (entry->method == 0) {
    if (entry->packed != entry->size) return SkpError::io("stored entry sizes disagree");
    out.assign(packed);
  } else if (std::string error; !inflate_exactly(packed, out, entry->size, error)) {
    return SkpError::io(error);
  }
  // The checksum covers the uncompressed bytes, so stored and inflated entries share this test.
  const auto crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size())));
  if (crc != entry->crc32) return SkpError::io("entry " + std::string(name) + " fails its checksum");
  return out;
}

// Needs a container from parse_skp_container; one from read_container_header has no bytes for
// archive() to cut from.
Expected<std::string, SkpError> read_entry(const SkpContainer& container, std::string_view name) {
  return read_zip_entry(container.archive(), name);
}

Expected<std::vector<std::string>, SkpError> entry_names(const SkpContainer& container) {
  zipcd::MemorySource source(container.archive());
  auto directory = zipcd::read_directory(source);
  if (!directory.ok()) return SkpError::zip(directory.error);
  std::vector<std::string> names;
  names.reserve(directory.value->entries.size());
  // Names are listed without further checks, so read_entry may still refuse one, for example an
  // encrypted entry.
  for (auto& entry : directory.value->entries) names.push_back(entry.raw_name);
  return names;
}

}  // namespace skp
