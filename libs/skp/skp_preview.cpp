/*
 * Extracts the stored preview picture and reports its kind from its leading bytes, not from an
 * entry's name. Bytes with a readable container header are served from two named entries; others
 * must begin with the older header and are then scanned for a record, a PNG and a JPEG, in that
 * order. The scanning helpers work on views into the caller's bytes and copy just the picture they
 * return.
 */
#include "skp/skp_preview.h"

#include "skp/skp_container.h"

namespace skp {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);
constexpr std::string_view kJpegStart("\xFF\xD8\xFF", 3);
constexpr uint64_t kMaxPngChunk = 50'000'000;

// The caller must ensure that four bytes exist from `at`. The casts through uint8_t keep bytes
// above 7F from being sign-extended.
uint32_t le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

uint32_t be32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

bool begins_like_older_file(std::string_view bytes) {
  // The explicit length is needed because the text holds zero bytes, at which a plain literal
  // would end.
  static const std::string_view kHeader("\xFF\xFE\xFF\x0ES\0k\0e\0t\0c\0h\0U\0p\0", 20);
  return bytes.substr(0, 20) == kHeader;
}

std::optional<Preview> dib_record(std::string_view bytes) {
  const size_t at = bytes.find("CDib");
  if (at == std::string_view::npos || bytes.size() - at < 12) return std::nullopt;
  const uint32_t kind = le32(bytes, at + 4), size = le32(bytes, at + 8);
  // Subtracting the twelve header bytes from what is left avoids an overflowing sum: a record at
  // 100 in 1000 bytes may hold at most 888.
  if (kind < 1 || kind > 4 || size == 0 || size > bytes.size() - at - 12) return std::nullopt;
  const std::string_view data = bytes.substr(at + 12, size);
  auto picture = picture_kind(data);
  if (!picture) return std::nullopt;
  return Preview{std::string(data), *picture};
}

// The end of a whole PNG starting at `start` (its IEND chunk included).
std::optional<size_t> png_end(std::string_view bytes, size_t start) {
  size_t at = start + kPngSignature.size();
  while (bytes.size() - at >= 8) {
    const uint64_t length = be32(bytes, at);
    // A chunk is four bytes of length, four of type, the data and four of checksum, so an empty
    // IEND at 100 ends at 112. Refusing ends past the data also keeps the unsigned subtraction in
    // the loop condition from wrapping.
    if (length > kMaxPngChunk || at + 12 + length > bytes.size()) return std::nullopt;
    const size_t end = size_t(at + 12 + length);
    if (bytes.substr(at + 4, 4) == "IEND") return end;
    at = end;
  }
  return std::nullopt;
}

std::optional<Preview> embedded_png(std::string_view bytes) {
  size_t from = 0;
  while (bytes.size() - from >= 8) {
    const size_t start = bytes.find(kPngSignature, from);
    if (start == std::string_view::npos) return std::nullopt;
    if (auto end = png_end(bytes, start)) return Preview{std::string(bytes.substr(start, *end - start)), PictureKind::Png};
    // A signature without a whole PNG behind it is stepped over, and the search goes on for a
    // later one.
    from = start + 8;
  }
  return std::nullopt;
}

std::optional<Preview> embedded_jpeg(std::string_view bytes) {
  const size_t start = bytes.find(kJpegStart);
  if (start == std::string_view::npos || bytes.size() - start < 4) return std::nullopt;
  const size_t end = bytes.find(std::string_view("\xFF\xD9", 2), start + 2);
  if (end == std::string_view::npos) return std::nullopt;
  return Preview{std::string(bytes.substr(start, end + 2 - start)), PictureKind::Jpeg};
}

}  // namespace

std::optional<PictureKind> picture_kind(std::string_view bytes) {
  if (bytes.size() >= 8 && bytes.substr(0, 8) == kPngSignature) return PictureKind::Png;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == kJpegStart) return PictureKind::Jpeg;
  return std::nullopt;
}

std::optional<Preview> find_legacy_skp_preview(std::string_view bytes) {
  if (auto record = dib_record(bytes)) return record;
  if (auto png = embedded_png(bytes)) return png;
  return embedded_jpeg(bytes);
}

std::optional<Preview> find_skp_preview(std::string bytes) {
  if (!read_container_header(bytes)) {
    if (!begins_like_older_file(bytes)) return std::nullopt;
    return find_legacy_skp_preview(bytes);
  }
  auto container = parse_skp_container(std::move(bytes));
  auto entry = read_entry(*container, "meta/preview_thumbnail.png");
  // The second entry is tried when the first cannot be read, not when its bytes turn out to be no
  // known picture.
  if (!entry) entry = read_entry(*container, "meta/model_thumbnail.png");
  if (!entry) return std::nullopt;
  auto kind = picture_kind(*entry);
  if (!kind) return std::nullopt;
  return Preview{std::move(*entry), *kind};
}

}  // namespace skp
