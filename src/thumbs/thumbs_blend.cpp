/*
 * Finds the preview picture stored in a .blend file and keeps it as a PNG in the thumbnail cache.
 * blend_preview answers from the cache when it can and otherwise calls read_blend_preview, which
 * reads the header to learn the block layout and then walks the blocks. BlendStream hides whether
 * the bytes are plain, gzip or Zstandard and delivers them strictly forward. A file without a
 * usable preview is remembered by a small text file, so it is not parsed again while its key stays
 * the same.
 */
#include "thumbs/thumbs_blend.h"

#include <sys/stat.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "imaging/encode.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxBlendData = 64ull << 20;
// Keeps 4 * w * height at 64 MiB or less, so the size arithmetic below cannot overflow.
constexpr int kMaxPreviewSide = 4096;

// The .blend data of a file: the file itself, or its gzip or Zstandard
// stream decompressed; at most 64 MiB of it, after which it reads as ended.
class BlendStream {
 public:
  // open can fail halfway, so each handle is closed only if it was obtained.
  ~BlendStream() {
    if (gz_) gzclose(gz_);
    if (zstd_) ZSTD_freeDStream(zstd_);
    if (file_) std::fclose(file_);
  }

  Status open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return Error::msg(std::strerror(errno));
    // Has to come before the first read, as setvbuf is meant for a stream not yet used.
    std::setvbuf(file_, nullptr, _IOFBF, 8192);
    unsigned char magic[4] = {};
    const size_t got = std::fread(magic, 1, 4, file_);
    // The plain and Zstandard paths read from file_ and need the four magic bytes again. The gzip
    // path opens the file a second time through zlib and leaves file_ idle.
    std::rewind(file_);
    if (got >= 2 && magic[0] == 0x1F && magic[1] == 0x8B) {
      gz_ = gzopen(path.c_str(), "rb");
      if (!gz_) return Error::msg("cannot open the gzip stream");
    } else if (got == 4 && magic[0] == 0x28 && magic[1] == 0xB5 && magic[2] == 0x2F && magic[3] == 0xFD) {
      zstd_ = ZSTD_createDStream();
      if (!zstd_) return Error::msg("cannot open the zstd stream");
      in_.resize(ZSTD_DStreamInSize());
    }
    return {};
  }

  // Exactly `n` bytes, or an error (the end of the data included).
  Status read_exact(void* out, size_t n) {
    // consumed_ counts decompressed bytes and never passes the limit, so the subtraction cannot
    // wrap. A small file that expands enormously stops here, with the same error as a real end.
    if (n > kMaxBlendData - consumed_) return Error::msg("unexpected end of data");
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n) {
      auto got = read_some(to + done, n - done);
      if (!got) return got.error();
      if (got.value() == 0) return Error::msg("unexpected end of data");
      done += got.value();
    }
    consumed_ += n;
    return {};
  }

  // Reads and discards, because a compressed stream cannot be jumped over; skipped bytes therefore
  // count towards the 64 MiB as well.
  Status skip(uint64_t n) {
    uint8_t buffer[8192];
    while (n > 0) {
      const size_t piece = size_t(std::min<uint64_t>(n, sizeof buffer));
      if (auto s = read_exact(buffer, piece); !s) return s;
      n -= piece;
    }
    return {};
  }

 private:
  // Gives between 1 and n bytes, or 0 at the end of the data; read_exact loops because a short
  // answer is normal.
  Result<size_t> read_some(uint8_t* out, size_t n) {
    if (gz_) {
      // gzread returns an int, so the request is held to 1 GiB to keep the count representable.
      const int got = gzread(gz_, out, unsigned(std::min<size_t>(n, 1u << 30)));
      if (got < 0) return Error::msg("gzip stream error");
      return size_t(got);
    }
    if (!zstd_) return std::fread(out, 1, n, file_);
    ZSTD_outBuffer output{out, n, 0};
    // The decoder may take input without giving output yet. Returning then would hand back 0,
    // which read_exact takes as the end.
    while (output.pos == 0) {
      if (input_.pos == input_.size) {
        input_.size = std::fread(in_.data(), 1, in_.size(), file_);
        input_.src = in_.data();
        input_.pos = 0;
        if (input_.size == 0) return size_t{0};
      }
      const size_t status = ZSTD_decompressStream(zstd_, &output, &input_);
      if (ZSTD_isError(status)) return Error::msg(ZSTD_getErrorName(status));
    }
    return output.pos;
  }

  FILE* file_ = nullptr;
  gzFile gz_ = nullptr;
  ZSTD_DStream* zstd_ = nullptr;
  std::vector<uint8_t> in_;
  // Keeps the compressed bytes not yet decoded from one read_some call to the next.
  ZSTD_inBuffer input_{nullptr, 0, 0};
  uint64_t consumed_ = 0;
};

// Builds the value from its lowest byte up, taking the bytes from the far end when `big` is set:
// 00 00 01 00 gives 256. Four-byte values are sign-extended, so FF FF FF FF becomes -1 and the
// length check can catch it.
int64_t number(const uint8_t* b, int bytes, bool big) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(b[big ? bytes - 1 - i : i]) << (8 * i);
  return bytes == 4 ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
}

}  // namespace

Result<std::optional<BlendPreview>> read_blend_preview(const std::string& path) {
  using Answer = std::optional<BlendPreview>;
  BlendStream stream;
  if (auto s = stream.open(path); !s) return s.error();
  uint8_t header[17];
  if (auto s = stream.read_exact(header, 12); !s) return s.error();
  if (std::memcmp(header, "BLENDER", 7) != 0) return Error::msg("not a .blend");
  // The block header is 20 bytes with 4-byte pointers and 24 with 8-byte ones, which '-'
  // announces. The "17-" header is five bytes longer, and its blocks have 32-byte headers with an
  // 8-byte length at 16.
  size_t block_header = 20;
  int length_bytes = 4;
  size_t length_at = 4;
  char endian;
  if (std::memcmp(header + 7, "17-", 3) == 0) {
    if (auto s = stream.read_exact(header + 12, 5); !s) return s.error();
    endian = char(header[12]);
    block_header = 32, length_bytes = 8, length_at = 16;
  } else {
    endian = char(header[8]);
    if (header[7] == '-') block_header = 24;
  }
  const bool big = endian == 'V';
  uint8_t block[32];
  for (;;) {
    // Data that ends during the walk means no preview, not an error. Once the preview block has
    // been entered, a failed read is an error.
    if (!stream.read_exact(block, block_header)) return Answer{};
    const int64_t length = number(block + length_at, length_bytes, big);
    if (length < 0) return Error::msg("bad block length");
    if (std::memcmp(block, "ENDB", 4) == 0) return Answer{};
    if (std::memcmp(block, "TEST", 4) != 0) {
      if (!stream.skip(uint64_t(length))) return Answer{};
      continue;
    }
    if (length < 8) return Answer{};
    uint8_t size[8];
    if (auto s = stream.read_exact(size, 8); !s) return s.error();
    const int64_t w = number(size, 4, big), height = number(size + 4, 4, big);
    // The sides are checked before they are multiplied. The block has to hold the two sizes and
    // four bytes per pixel: 128 x 128 needs at least 8 + 65536 = 65544.
    if (w < 1 || w > kMaxPreviewSide || height < 1 || height > kMaxPreviewSide || length < 8 + 4 * w * height) {
      return Answer{};
    }
    BlendPreview preview{uint32_t(w), uint32_t(height), std::vector<uint8_t>(size_t(4 * w * height))};
    if (auto s = stream.read_exact(preview.rgba.data(), preview.rgba.size()); !s) return s.error();
    // Stored bottom row first.
    const size_t row = size_t(4 * w);
    // Swaps rows from the outside in; the middle row of an odd height stays in place.
    for (int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(preview.rgba.begin() + top * row, preview.rgba.begin() + (top + 1) * row,
                       preview.rgba.begin() + bottom * row);
    }
    return Answer{std::move(preview)};
  }
}

Json blend_preview(const fs::path& dir, const std::string& path_text, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  const int64_t seconds = st.st_mtim.tv_sec > 0 ? st.st_mtim.tv_sec : 0;
  // Time and size are part of the key, so an edited file gets a new stem and its old entries are
  // left to age until pruning.
  const std::string stem = thumb_cache_key("blendthumb|" + key_text(path_text) + "|" + std::to_string(seconds) + "|" +
                                           std::to_string(uint64_t(st.st_size)));
  const fs::path png = dir / ("t" + stem + ".png");
  const fs::path meta = dir / ("t" + stem + ".meta");
  if (is_cached_file(png)) {
    // Makes the entry young again, so that prune_cache, which deletes the oldest first, keeps it
    // longer.
    touch_cache_file(png);
    return page_path(png);
  }
  if (read_utf8_file(meta) == std::optional<std::string>("none")) {
    touch_cache_file(meta);
    return nullptr;
  }
  auto preview = read_blend_preview(path);
  std::optional<std::string> encoded;
  if (preview && preview.value()) {
    imaging::Image image;
    image.width = preview.value()->width;
    image.height = preview.value()->height;
    image.format = imaging::PixelFormat::Rgba8;
    image.pixels = std::move(preview.value()->rgba);
    auto png_bytes = imaging::encode_png(image);
    if (png_bytes) encoded = std::move(png_bytes.value());
  }
  // A reader's error, an absent preview and a failed encoding all end here and are remembered
  // alike.
  if (!encoded) {
    write_text_file(meta, "none");
    return nullptr;
  }
  // write_bytes gives an error text, empty on success. No "none" is stored for a failed write, so
  // the next request tries again.
  if (!imaging::write_bytes(png, *encoded).empty()) return nullptr;
  return page_path(png);
}

}  // namespace bm
