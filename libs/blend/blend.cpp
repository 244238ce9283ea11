/*
 * Finds the preview in a .blend file by walking its blocks from the front. read_preview opens a
 * BlendStream, which hides whether the bytes are plain, gzip or Zstandard, lets read_layout learn
 * the block header's shape, and then reads or skips block after block until TEST or ENDB. Nothing
 * seeks, so each step must consume exactly its own bytes or the next header is read from the wrong
 * place. Once the file header is good, data that ends between blocks means no preview, while an
 * error inside the TEST data is a failure.
 */
#include "blend/blend.h"

#include <zlib.h>
#include <zstd.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "regfile/regular_file.h"

namespace blend {

namespace {

using formats::Preview;
using formats::PreviewOutcome;

// Counts bytes after decompression, skipped ones included, so a small file that expands enormously
// still stops here.
constexpr uint64_t kMaxBlendData = 64ull << 20;
// Holding both sides to 4096 keeps 4 * w * height within 64 MiB, which bounds the image allocated
// before its pixels are read.
constexpr int kMaxPreviewSide = 4096;

bool is_gzip(std::string_view b) { return b.size() >= 2 && uint8_t(b[0]) == 0x1F && uint8_t(b[1]) == 0x8B; }
bool is_zstd(std::string_view b) { return b.size() >= 4 && b.substr(0, 4) == "\x28\xB5\x2F\xFD"; }

// The .blend data of a file: the file itself, or its gzip or Zstandard
// stream decompressed; at most 64 MiB of it, after which it reads as ended.
// Errors are texts; empty means success.
class BlendStream {
 public:
  // gz_ works on its own duplicate of the descriptor, so closing both it and file_ closes each
  // descriptor once.
  ~BlendStream() {
    if (gz_) gzclose(gz_);
    if (zstd_) ZSTD_freeDStream(zstd_);
    if (file_) std::fclose(file_);
  }

  std::string open(const std::string& path) {
    regfile::OpenFile opened = regfile::open_regular_file(path);
    if (opened.fd < 0) return std::strerror(opened.err);
    file_ = ::fdopen(opened.fd, "rb");
    if (!file_) {
      // errno is saved first because close may overwrite it; the descriptor is still ours when
      // fdopen fails.
      const int err = errno;
      ::close(opened.fd);
      return std::strerror(err);
    }
    // The buffering must be set before the first read of the stream.
    std::setvbuf(file_, nullptr, _IOFBF, 8192);
    char magic[4] = {};
    const size_t got = std::fread(magic, 1, 4, file_);
    // The magic bytes are part of the data, so the stream goes back to the start before anyone
    // reads it.
    std::rewind(file_);
    const std::string_view head(magic, got);
    if (is_gzip(head)) {
      // The same open file, never the path again (it may be swapped).
      const int copy = ::fcntl(::fileno(file_), F_DUPFD_CLOEXEC, 0);
      gz_ = copy < 0 ? nullptr : gzdopen(copy, "rb");
      // gzdopen takes the descriptor over only when it succeeds; otherwise the copy must be closed
      // here.
      if (!gz_ && copy >= 0) ::close(copy);
      if (!gz_) return "cannot open the gzip stream";
    } else if (is_zstd(head)) {
      zstd_ = ZSTD_createDStream();
      if (!zstd_) return "cannot open the zstd stream";
      in_.resize(ZSTD_DStreamInSize());
    }
    return {};
  }

  // Exactly `n` bytes, or an error (the end of the data included).
  std::string read_exact(void* out, size_t n) {
    // Compared by subtraction so that a huge `n` cannot overflow a sum; consumed_ never passes the
    // limit, so the difference cannot wrap.
    if (n > kMaxBlendData - consumed_) return "unexpected end of data";
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n) {
      size_t got = 0;
      if (auto error = read_some(to + done, n - done, got); !error.empty()) return error;
      if (got == 0) return "unexpected end of data";
      done += got;
    }
    consumed_ += n;
    return {};
  }

  // Reads and throws away, through read_exact, so skipped bytes count towards the limit: 20,000
  // bytes go as 8192, 8192 and 3616. A false, huge length therefore ends in an error instead of a
  // long read.
  std::string skip(uint64_t n) {
    uint8_t buffer[8192];
    while (n > 0) {
      const size_t piece = size_t(std::min<uint64_t>(n, sizeof buffer));
      if (auto error = read_exact(buffer, piece); !error.empty()) return error;
      n -= piece;
    }
    return {};
  }

 private:
  // Gives up to `n` bytes, possibly fewer, which is why read_exact loops; success with `got` at 0
  // means the end.
  std::string read_some(uint8_t* out, size_t n, size_t& got) {
    if (gz_) {
      // gzread takes an unsigned count and returns an int, so one request is capped at 1 GiB.
      const int read = gzread(gz_, out, unsigned(std::min<size_t>(n, 1u << 30)));
      if (read < 0) return "gzip stream error";
      got = size_t(read);
      return {};
    }
    if (!zstd_) {
      got = std::fread(out, 1, n, file_);
      return {};
    }
    ZSTD_outBuffer output{out, n, 0};
    // The decoder can take input without giving output yet, so this goes on until at least one
    // byte comes out or the file gives no more.
    while (output.pos == 0) {
      if (input_.pos == input_.size) {
        input_.size = std::fread(in_.data(), 1, in_.size(), file_);
        input_.src = in_.data();
        input_.pos = 0;
        if (input_.size == 0) break;
      }
      const size_t status = ZSTD_decompressStream(zstd_, &output, &input_);
      if (ZSTD_isError(status)) return ZSTD_getErrorName(status);
    }
    got = output.pos;
    return {};
  }

  FILE* file_ = nullptr;
  gzFile gz_ = nullptr;
  ZSTD_DStream* zstd_ = nullptr;
  std::vector<uint8_t> in_;
  // Its position carries over between calls: input left in in_ is used up before the file is read
  // again.
  ZSTD_inBuffer input_{nullptr, 0, 0};
  uint64_t consumed_ = 0;
};

// Joins 4 or 8 bytes in either byte order: 00 00 01 00 is 256 when `big`. Four bytes are
// sign-extended, so FF FF FF FF is -1 and the negative length check works for both widths.
int64_t number(const uint8_t* b, int bytes, bool big) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(b[big ? bytes - 1 - i : i]) << (8 * i);
  return bytes == 4 ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
}

// The layout of block headers, which the file header announces.
struct Layout {
  size_t block_header = 20;
  int length_bytes = 4;
  size_t length_at = 4;
  bool big = false;
};

// Consumes 12 bytes, or 17 when "17-" follows the name, which leaves the stream at the first
// block. "BLENDER-v300" gives 24-byte block headers and little-endian numbers; "BLENDER17-01v0500"
// gives 32-byte headers with an 8-byte length at offset 16.
std::string read_layout(BlendStream& stream, Layout& layout) {
  uint8_t header[17];
  if (auto error = stream.read_exact(header, 12); !error.empty()) return error;
  if (std::memcmp(header, "BLENDER", 7) != 0) return "not a .blend";
  char endian;
  if (std::memcmp(header + 7, "17-", 3) == 0) {
    if (auto error = stream.read_exact(header + 12, 5); !error.empty()) return error;
    endian = char(header[12]);
    layout.block_header = 32, layout.length_bytes = 8, layout.length_at = 16;
  } else {
    endian = char(header[8]);
    if (header[7] == '-') layout.block_header = 24;
  }
  layout.big = endian == 'V';
  return {};
}

// The TEST block's data after its length: width, height, pixels bottom row first.
PreviewOutcome read_test_block(BlendStream& stream, const Layout& layout, int64_t length) {
  if (length < 8) return std::optional<Preview>();
  uint8_t size[8];
  if (auto error = stream.read_exact(size, 8); !error.empty()) return PreviewOutcome::failure(error);
  const int64_t w = number(size, 4, layout.big), height = number(size + 4, 4, layout.big);
  // The sides are checked before the product is formed, so it cannot overflow. 128 by 128 needs 8
  // + 65,536 = 65,544 bytes; a longer block is accepted.
  if (w < 1 || w > kMaxPreviewSide || height < 1 || height > kMaxPreviewSide || length < 8 + 4 * w * height) {
    return std::optional<Preview>();
  }
  Preview preview;
  preview.image = imaging::blank_image(uint32_t(w), uint32_t(height), imaging::PixelFormat::Rgba8);
  auto& rgba = preview.image.pixels;
  if (auto error = stream.read_exact(rgba.data(), rgba.size()); !error.empty()) return PreviewOutcome::failure(error);
  const size_t row = size_t(4 * w);
  // Turns the image over in place by swapping rows from the outside in; with three rows, 0 and 2
  // change places and 1 stays.
  for (int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(rgba.begin() + top * row, rgba.begin() + (top + 1) * row, rgba.begin() + bottom * row);
  }
  preview.about.width = uint32_t(w);
  preview.about.height = uint32_t(height);
  return std::optional<Preview>(std::move(preview));
}

}  // namespace

// A compressed file is accepted on its magic alone; whether it holds a .blend comes out only in
// read_layout.
bool sniff(std::string_view head) { return head.starts_with("BLENDER") || is_gzip(head) || is_zstd(head); }

PreviewOutcome read_preview(const std::string& path) {
  BlendStream stream;
  if (auto error = stream.open(path); !error.empty()) return PreviewOutcome::failure(error);
  Layout layout;
  if (auto error = read_layout(stream, layout); !error.empty()) return PreviewOutcome::failure(error);
  uint8_t block[32];
  for (;;) {
    if (!stream.read_exact(block, layout.block_header).empty()) return std::optional<Preview>();
    const int64_t length = number(block + layout.length_at, layout.length_bytes, layout.big);
    // This must come before the skip, where a negative length cast to unsigned would become
    // enormous.
    if (length < 0) return PreviewOutcome::failure("bad block length");
    if (std::memcmp(block, "ENDB", 4) == 0) return std::optional<Preview>();
    if (std::memcmp(block, "TEST", 4) == 0) return read_test_block(stream, layout, length);
    if (!stream.skip(uint64_t(length)).empty()) return std::optional<Preview>();
  }
}

}  // namespace blend

namespace formats {

void register_blend(FormatTable& table) {
  Format format;
  format.name = "blend";
  format.family = "blend";
  format.extensions = {"blend"};
  format.sniff = blend::sniff;
  format.preview = [](const std::string& path, const PreviewOptions&) { return blend::read_preview(path); };
  table.add(std::move(format));
}

}  // namespace formats
