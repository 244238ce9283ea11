/*
 * Extracts text metadata from PNG, JPEG and WebP files as a list of key and value pairs.
 * read_ai_meta loads the file, picks the container by its first bytes and passes a view of them to
 * a walker that steps from chunk to chunk by the stored lengths. PNG text chunks become entries
 * directly, inflated where needed, and share one budget. JPEG and WebP lead to an Exif block,
 * whose directories are followed to the user comment. Stored lengths and offsets are compared with
 * the data size before use, and damaged data ends the walk with what was found so far.
 */
#include "thumbs/thumbs_aimeta.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "base/os_error.h"
#include "base/utf8.h"

namespace bm {

namespace {

// The file is held in memory whole, so this bounds that buffer too.
constexpr uint64_t kMaxFileBytes = 64ull << 20;
constexpr size_t kMaxInflatedText = 16u << 20;
// All the texts of one answer together: many chunks each under the cap above
// must not add up to an answer of hundreds of megabytes.
constexpr size_t kMaxAnswerText = 16u << 20;

// The caller guarantees that four bytes exist at `at`. The uint8_t casts stop a byte of 0x80 or
// more from being sign-extended over the higher bits.
uint32_t be32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}
uint32_t le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// UTF-8 when the bytes are valid UTF-8, else each byte as a Latin-1 letter.
std::string text_of(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  for (unsigned char c : bytes) append_utf8(out, c);
  return out;
}

// A zlib stream inflated up to `cap` bytes; none when it does not inflate.
std::optional<std::string> inflate_capped(std::string_view data, size_t cap) {
  // Zeroed fields make zlib use its default allocator.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK && out.size() < cap) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - z.avail_out);
    // Input used up while the buffer still has room means a cut-off stream. Any status but
    // Z_STREAM_END gives none below, so a partial text is not answered.
    if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_BUF_ERROR;  // ended early
  }
  inflateEnd(&z);
  // Reaching the cap counts as success even though the stream's end was not seen. The last append
  // can overshoot by up to 16383 bytes, hence the resize.
  if (out.size() >= cap) {
    out.resize(cap);
    return out;
  }
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// Texts answered so far draw on one budget; what passes it is cut off.
void add_entry(Json& entries, std::string_view key, std::string_view value, size_t& budget) {
  value = value.substr(0, std::min(value.size(), budget));
  std::string k = text_of(key), v = text_of(value);
  if (k.empty() || v.empty()) return;
  // The value was cut to the budget above, so this cannot wrap below zero. Dropped empty entries
  // cost nothing.
  budget -= value.size();
  entries.push_back(Json{{"key", std::move(k)}, {"value", std::move(v)}});
}

void read_text_chunk(Json& entries, std::string_view type, std::string_view data, size_t& budget) {
  const size_t cap = std::min(kMaxInflatedText, budget);
  const size_t zero = data.find('\0');
  if (zero == std::string_view::npos) return;
  const std::string_view keyword = data.substr(0, zero);
  std::string_view rest = data.substr(zero + 1);
  if (type == "tEXt") {
    add_entry(entries, keyword, rest, budget);
  } else if (type == "zTXt") {
    // The byte after the keyword is the compression method; 0 is zlib's deflate, the one method
    // PNG defines.
    if (rest.size() < 2 || rest[0] != 0) return;
    auto text = inflate_capped(rest.substr(1), cap);
    if (text) add_entry(entries, keyword, *text, budget);
  } else {  // iTXt
    if (rest.size() < 2) return;
    const bool compressed = rest[0] == 1;
    // Passes the compression flag and method. Two NUL-terminated fields follow, the language and
    // the translated keyword, and both have to be stepped over to reach the text.
    rest.remove_prefix(2);
    const size_t language_end = rest.find('\0');
    if (language_end == std::string_view::npos) return;
    rest.remove_prefix(language_end + 1);
    const size_t translated_end = rest.find('\0');
    if (translated_end == std::string_view::npos) return;
    rest.remove_prefix(translated_end + 1);
    if (!compressed) return add_entry(entries, keyword, rest, budget);
    auto text = inflate_capped(rest, cap);
    if (text) add_entry(entries, keyword, *text, budget);
  }
}

Json png_entries(std::string_view b) {
  Json entries = Json::array();
  if (b.size() < 16) return entries;
  size_t p = 8;
  size_t budget = kMaxAnswerText;
  while (p + 8 <= b.size() && budget > 0) {
    // A chunk is a length, a four-letter type, the data and a four-byte checksum, which is not
    // verified. The length covers the data alone.
    const uint64_t length = be32(b, p);
    const std::string_view type = b.substr(p + 4, 4);
    const uint64_t end = p + 8 + length;
    if (end > b.size()) break;
    if (type == "IEND") break;
    if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && length > 0) {
      read_text_chunk(entries, type, b.substr(p + 8, length), budget);
    }
    // Skips the checksum: a 13-byte chunk at 8 has its end at 29 and the next chunk at 33. If the
    // checksum is cut off, p passes the size and the loop ends.
    p = size_t(end) + 4;
  }
  return entries;
}

// Gives the single Exif comment the same list shape as the PNG entries, under a fixed key.
Json comment_entries(const std::optional<std::string>& text) {
  Json entries = Json::array();
  if (text) entries.push_back(Json{{"key", "parameters"}, {"value", *text}});
  return entries;
}

std::optional<std::string> jpeg_comment(std::string_view b) {
  if (b.size() < 6) return std::nullopt;
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (uint8_t(b[i]) != 0xFF) break;
    const uint8_t t = uint8_t(b[i + 1]);
    // Extra 0xFF bytes before a marker are padding, so move on by one byte.
    if (t == 0xFF) {
      i += 1;
      continue;
    }
    // At the end of the image or the start of its scan data there are no more segments to step
    // through by length.
    if (t == 0xD9 || t == 0xDA) break;
    // These markers carry no length field, so reading one would misplace the walk.
    if ((t >= 0xD0 && t <= 0xD8) || t == 0x01) {
      i += 2;
      continue;
    }
    const size_t v = size_t(uint8_t(b[i + 2])) << 8 | uint8_t(b[i + 3]);
    if (v < 2 || i + 2 + v > b.size()) break;
    // v includes its own two bytes: a segment at 2 with v = 100 ends at 104.
    const size_t end = i + 2 + v;
    // With v at least 8 the six-byte prefix fits and end - (i + 10) cannot go below zero. The
    // explicit 6 keeps the two NULs in the comparison.
    if (t == 0xE1 && v > 7 && b.substr(i + 4, 6) == std::string_view("Exif\0\0", 6)) {
      if (auto text = read_exif_user_comment(b.substr(i + 10, end - (i + 10)))) return text;
    }
    i = end;
  }
  return std::nullopt;
}

std::optional<std::string> webp_comment(std::string_view b) {
  size_t p = 12;
  while (p + 8 <= b.size()) {
    const uint64_t s = le32(b, p + 4);
    const uint64_t e = p + 8 + s;
    if (e > b.size()) break;
    if (b.substr(p, 4) == "EXIF") {
      std::string_view data = b.substr(p + 8, s);
      if (s >= 6 && data.substr(0, 6) == std::string_view("Exif\0\0", 6)) data.remove_prefix(6);
      if (auto text = read_exif_user_comment(data)) return text;
    }
    // Odd-sized chunks are padded to an even length: 5 bytes at p = 12 end at 25, and the next
    // chunk starts at 26.
    p = size_t(e + (s % 2));
  }
  return std::nullopt;
}

// The entry with `tag` of the directory at `dir`: its offset, or none.
std::optional<size_t> find_entry(std::string_view t, uint64_t dir, uint16_t tag, bool little) {
  const size_t n = t.size();
  auto u16 = [&](size_t at) {
    return little ? uint16_t(uint8_t(t[at]) | uint8_t(t[at + 1]) << 8) : uint16_t(uint8_t(t[at]) << 8 | uint8_t(t[at + 1]));
  };
  if (dir + 2 > n) return std::nullopt;
  const unsigned count = u16(size_t(dir));
  for (unsigned k = 0; k < count; ++k) {
    // Entries are 12 bytes each and follow the two-byte count. The 64-bit sum cannot wrap for a
    // directory offset read from 32 bits.
    const uint64_t entry = dir + 2 + 12ull * k;
    if (entry + 2 > n) return std::nullopt;
    if (u16(size_t(entry)) == tag) {
      // A returned entry is complete, so the caller may read its fields at +4 and +8 unchecked.
      if (entry + 12 > n) return std::nullopt;
      return size_t(entry);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_exif_user_comment(std::string_view t) {
  const size_t n = t.size();
  if (n < 2) return std::nullopt;
  const std::string_view order = t.substr(0, 2);
  if (order != "II" && order != "MM") return std::nullopt;
  if (n < 8) return std::nullopt;
  const bool little = order == "II";
  auto u32 = [&](size_t at) { return little ? le32(t, at) : be32(t, at); };
  const uint64_t ifd0 = u32(4);
  // Two lookups are needed: this entry of the first directory holds the offset of the Exif
  // directory, and the comment is an entry there.
  auto pointer = find_entry(t, ifd0, 0x8769, little);
  if (!pointer) return std::nullopt;
  const uint64_t exif_dir = u32(*pointer + 8);
  auto comment = find_entry(t, exif_dir, 0x9286, little);
  if (!comment) return std::nullopt;
  const uint64_t count = u32(*comment + 4);
  uint64_t at = *comment + 8;
  // A value of up to four bytes sits in the entry itself; a longer one is stored elsewhere, and
  // the field holds its offset from the start of the block.
  if (count > 4) at = u32(*comment + 8);
  if (at + count > n) return std::nullopt;
  std::string text = decode_user_comment(t.substr(size_t(at), size_t(count)));
  const auto trimmed = [](char c) { return c == '\0' || c == ' ' || c == '\n'; };
  size_t begin = 0, end = text.size();
  while (begin < end && trimmed(text[begin])) ++begin;
  while (end > begin && trimmed(text[end - 1])) --end;
  if (begin == end) return std::nullopt;
  return text.substr(begin, end - begin);
}

std::string decode_user_comment(std::string_view bytes) {
  if (bytes.size() <= 8) return {};
  std::string_view body = bytes.substr(8);
  // Seven letters are compared, so the eighth byte of the code may be anything.
  if (bytes.substr(0, 7) != "UNICODE") return text_of(body);
  bool little;
  if (body.size() >= 2 && uint8_t(body[0]) == 0xFF && uint8_t(body[1]) == 0xFE) {
    little = true;
    body.remove_prefix(2);
  } else if (body.size() >= 2 && uint8_t(body[0]) == 0xFE && uint8_t(body[1]) == 0xFF) {
    little = false;
    body.remove_prefix(2);
  } else {
    // Without a byte order mark the zero bytes decide. Latin letters in little-endian order have
    // their zeros at odd positions: 41 00 42 00 gives odd = 2, even = 0. A tie counts as
    // little-endian.
    size_t even = 0, odd = 0;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == 0) (i % 2 ? odd : even)++;
    }
    little = odd >= even;
  }
  std::u16string units;
  units.reserve(body.size() / 2);
  // An odd last byte is half a unit and is dropped.
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    const auto a = uint8_t(body[i]), b = uint8_t(body[i + 1]);
    units.push_back(little ? char16_t(a | b << 8) : char16_t(a << 8 | b));
  }
  return utf8_from_utf16(units);
}

Result<Json> read_ai_meta(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error::msg("파일 정보를 읽을 수 없습니다: " + os_error_text(errno));
  // A folder, a device or an oversized file is answered with an empty list, not an error.
  if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFileBytes) return Json::array();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error::msg("파일을 읽을 수 없습니다: " + os_error_text(errno));
  std::string bytes(size_t(st.st_size), '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  if (in.bad()) return Error::msg("파일을 읽을 수 없습니다: " + os_error_text(errno));
  // The file may have shrunk since stat; keep just the bytes that arrived, or the zero filling
  // would be parsed as data.
  bytes.resize(size_t(in.gcount()));
  const std::string_view b = bytes;
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return png_entries(b);
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return comment_entries(jpeg_comment(b));
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return comment_entries(webp_comment(b));
  return Json::array();
}

}  // namespace bm
