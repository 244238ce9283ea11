/*
 * Copies the picture already stored inside a PSD, PSB or .clip document into the cache, without
 * rendering the document. psd_preview answers from the cache when it finds both a size and a
 * picture there; otherwise it picks a reader by extension, which fills a Document and returns an
 * Outcome. The PSD reader hands the resources section to find_psd_thumbnail, which walks its
 * blocks. The Outcome decides what is remembered: a picture with its size, the word "none", or
 * nothing.
 */
#include "thumbs/thumbs_psd.h"

#include <fstream>

#include "clip/clip_file.h"
#include "clip/clip_preview.h"
#include "imaging/encode.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

// A larger section is treated as having no preview, before a buffer of that size is allocated.
constexpr uint32_t kMaxResourcesBytes = 32u << 20;

// Big-endian read; the caller must make sure that four bytes exist at `at`. The casts to uint8_t
// keep bytes above 0x7F from being sign-extended.
uint32_t be32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}
uint16_t be16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

// The text after the last dot of the last component; none for ".name" and "..".
std::string extension_of(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
  return std::string(name.substr(dot + 1));
}

bool is_clip(std::string_view path) {
  std::string ext = extension_of(path);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == "clip";
}

struct Document {
  std::string preview;  // the stored picture's bytes
  uint32_t width = 0, height = 0;
};

// NoPreview is remembered with a "none" meta file; Unreadable is not, so a later request tries
// again.
enum class Outcome { Found, NoPreview, Unreadable };

// Only the header, the colour-mode length and the resources are read.
Outcome read_psd(const std::string& path, Document& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Outcome::Unreadable;
  std::string header(26, '\0');
  if (!in.read(header.data(), 26)) return Outcome::Unreadable;
  const uint16_t version = be16(header, 4);
  if (header.substr(0, 4) != "8BPS" || (version != 1 && version != 2)) return Outcome::Unreadable;
  doc.height = be32(header, 14);
  doc.width = be32(header, 18);
  std::string length(4, '\0');
  if (!in.read(length.data(), 4)) return Outcome::Unreadable;
  // Skips the colour-mode data. A seek past the end of the file may succeed, but the read after it
  // then fails.
  if (!in.seekg(std::streamoff(be32(length, 0)), std::ios::cur)) return Outcome::Unreadable;
  if (!in.read(length.data(), 4)) return Outcome::Unreadable;
  const uint32_t size = be32(length, 0);
  if (size == 0 || size > kMaxResourcesBytes) return Outcome::NoPreview;
  std::string resources(size, '\0');
  if (!in.read(resources.data(), size)) return Outcome::Unreadable;
  auto jpeg = find_psd_thumbnail(resources);
  if (!jpeg) return Outcome::NoPreview;
  doc.preview = std::string(*jpeg);
  return Outcome::Found;
}

// The canvas size and the stored preview's PNG bytes, without rendering.
Outcome read_clip(const std::string& path, Document& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Outcome::Unreadable;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Outcome::Unreadable;
  auto file = clip::open_clip(bytes);
  if (!file) return Outcome::Unreadable;
  // Frees the whole-file buffer early; `file` must therefore not point into `bytes`.
  bytes = std::string();
  auto canvas = clip::read_canvas(*file);
  if (!canvas) return Outcome::Unreadable;
  auto preview = clip::read_preview(*file);
  if (!preview || !*preview) return Outcome::NoPreview;
  doc.width = canvas->width;
  doc.height = canvas->height;
  doc.preview = std::move((*preview)->png);
  return Outcome::Found;
}

}  // namespace

// Walks the resource blocks: "8BIM", a two-byte id, a length-prefixed name padded to even, a
// four-byte size, then the data. Bounds are checked before the reads they protect, and a malformed
// block ends the search with none.
std::optional<std::string_view> find_psd_thumbnail(std::string_view b) {
  const size_t n = b.size();
  if (n < 8) return std::nullopt;
  size_t p = 0;
  for (;;) {
    if (b.substr(p, 4) != "8BIM") return std::nullopt;
    if (p + 6 >= n) return std::nullopt;
    const size_t k = uint8_t(b[p + 6]);
    // `k + 1` counts the length byte and the name, and the rest rounds up to even: k = 0 takes 2
    // bytes, k = 3 takes 4, k = 4 takes 6.
    const size_t s = p + 6 + ((k + 1 + 1) & ~size_t(1));
    const size_t d = s + 4;
    if (d > n) return std::nullopt;
    const uint64_t size = be32(b, s);
    const uint64_t e = d + size;
    if (e > n) return std::nullopt;
    // The JPEG starts after 28 bytes of thumbnail header, so the size must exceed 28; that test
    // also covers the read at `d`.
    if (be16(b, p + 4) == 1036 && size > 28 && be32(b, d) == 1) {
      const std::string_view jpeg = b.substr(d + 28, size_t(e - d - 28));
      if (jpeg.size() < 2 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != 0xD8) return std::nullopt;
      return jpeg;
    }
    // Data of odd length is followed by one padding byte: size 5 moves on by 6.
    p = size_t(e + size % 2);
    if (p + 8 > n) return std::nullopt;
  }
}

Json psd_preview(const fs::path& dir, const PreviewRequest& request) {
  // Decides both the reader and the cached extension, so the picture's name is known before the
  // document is opened.
  const bool clip = is_clip(request.path_text);
  const std::string stem = thumb_cache_key("psd|" + key_text(request.path_text) + "|" + std::to_string(request.mtime) +
                                           "|" + std::to_string(request.size));
  const fs::path meta = dir / ("p" + stem + ".meta");
  const fs::path preview = dir / ("p" + stem + (clip ? ".png" : ".jpg"));
  if (auto text = read_utf8_file(meta)) {
    if (*text == "none") {
      touch_cache_file(meta);
      return nullptr;
    }
    auto tokens = split_white_space(*text);
    const uint32_t w = tokens.size() > 0 ? meta_number(tokens[0]) : 0;
    const uint32_t h = tokens.size() > 1 ? meta_number(tokens[1]) : 0;
    if (w != 0 && is_cached_file(preview)) {
      touch_cache_file(preview);
      touch_cache_file(meta);
      return thumb_result(preview, w, h);
    }
  }
  Document doc;
  switch (clip ? read_clip(request.path, doc) : read_psd(request.path, doc)) {
    case Outcome::Unreadable: return nullptr;
    case Outcome::NoPreview: write_text_file(meta, "none"); return nullptr;
    case Outcome::Found: break;
  }
  // The picture goes first: if it cannot be written, no size is recorded for it.
  if (!imaging::write_bytes(preview, doc.preview).empty()) return nullptr;
  write_text_file(meta, std::to_string(doc.width) + " " + std::to_string(doc.height));
  return thumb_result(preview, doc.width, doc.height);
}

}  // namespace bm
