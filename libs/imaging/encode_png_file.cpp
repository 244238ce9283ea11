// PNG for files a user keeps: every row gets the filter whose output has the
// smallest sum of magnitudes (libpng's choice), rows filtered on every
// processor, and one zlib stream made by libdeflate at its level 3. On
// photographs this gives about half the bytes of zlib at level 6 without
// filters (what vips writes by default) in about half the time.
#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "encode.h"

namespace imaging {
namespace {

constexpr int kLevel = 3;
// IDAT chunks of at most this many bytes (a chunk's length is 31 bits).
constexpr size_t kMaxChunk = size_t(1) << 30;

void put_be32(std::string& out, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

void put_chunk(std::string& out, const char* type, const uint8_t* data, size_t length) {
  put_be32(out, uint32_t(length));
  const size_t start = out.size();
  out.append(type, 4);
  if (length) out.append(reinterpret_cast<const char*>(data), length);
  put_be32(out, libdeflate_crc32(0, out.data() + start, length + 4));
}

uint8_t colour_type(PixelFormat format) {
  switch (channel_count(format)) {
    case 1: return 0;
    case 2: return 4;
    case 3: return 2;
    default: return 6;
  }
}

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int(a) + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The row as PNG stores it: 16-bit samples big-endian.
void stored_row(const uint8_t* row, size_t length, bool wide, uint8_t* out) {
  if (!wide || std::endian::native == std::endian::big) {
    std::memcpy(out, row, length);
    return;
  }
  for (size_t i = 0; i + 1 < length; i += 2) out[i] = row[i + 1], out[i + 1] = row[i];
}

uint64_t magnitude(const uint8_t* bytes, size_t length) {
  uint64_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
  return sum;
}

// Filters `row` against `above` (zeros for the first row) into `out`: the
// filter type byte, then the filtered bytes; `trial` holds length bytes.
void filter_row(const uint8_t* row, const uint8_t* above, size_t length, size_t bpp, uint8_t* out, uint8_t* trial) {
  uint64_t best = magnitude(row, length);
  out[0] = 0;
  std::memcpy(out + 1, row, length);
  for (uint8_t type = 1; type <= 4; ++type) {
    // The first pixel has nothing on its left.
    for (size_t i = 0; i < std::min(bpp, length); ++i) {
      trial[i] = uint8_t(row[i] - (type == 1 ? 0 : type == 3 ? above[i] / 2 : above[i]));
    }
    switch (type) {
      case 1:
        for (size_t i = bpp; i < length; ++i) trial[i] = uint8_t(row[i] - row[i - bpp]);
        break;
      case 2:
        for (size_t i = bpp; i < length; ++i) trial[i] = uint8_t(row[i] - above[i]);
        break;
      case 3:
        for (size_t i = bpp; i < length; ++i) trial[i] = uint8_t(row[i] - (row[i - bpp] + above[i]) / 2);
        break;
      default:
        for (size_t i = bpp; i < length; ++i) trial[i] = uint8_t(row[i] - paeth(row[i - bpp], above[i], above[i - bpp]));
    }
    const uint64_t sum = magnitude(trial, length);
    if (sum < best) {
      best = sum;
      out[0] = type;
      std::memcpy(out + 1, trial, length);
    }
  }
}

// Rows first..last − 1 of the picture, filtered into `filtered`.
void filter_rows(const Image& image, size_t first, size_t last, uint8_t* filtered) {
  const size_t length = image.row_bytes(), bpp = size_t(pixel_bytes(image.format));
  const bool wide = sample_bytes(image.format) == 2;
  std::vector<uint8_t> above(length, 0), row(length), trial(length);
  if (first > 0) stored_row(image.row(uint32_t(first - 1)), length, wide, above.data());
  for (size_t y = first; y < last; ++y) {
    stored_row(image.row(uint32_t(y)), length, wide, row.data());
    filter_row(row.data(), above.data(), length, bpp, filtered + y * (length + 1), trial.data());
    above.swap(row);
  }
}

void filter_image(const Image& image, uint8_t* filtered) {
  const size_t rows = image.height;
  const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), std::max<size_t>(1, rows / 64));
  const size_t share = (rows + threads - 1) / threads;
  std::vector<std::thread> helpers;
  auto part = [&](size_t k) { filter_rows(image, std::min(rows, k * share), std::min(rows, (k + 1) * share), filtered); };
  size_t started = 1;
  try {
    for (; started < threads; ++started) helpers.emplace_back(part, started);
  } catch (const std::system_error&) {
    // No thread to spare: the parts not handed out are filtered here.
  }
  for (size_t k = started; k < threads; ++k) part(k);
  part(0);
  for (auto& helper : helpers) helper.join();
}

}  // namespace

Outcome<std::string> encode_png_compact(const Image& image) {
  using Result = Outcome<std::string>;
  if (image.width == 0 || image.height == 0 || image.width > 0x7fffffffu || image.height > 0x7fffffffu) {
    return Result::failure("png: invalid image size");
  }
  const size_t length = image.row_bytes();
  std::vector<uint8_t> filtered(size_t(image.height) * (length + 1));
  filter_image(image, filtered.data());
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(kLevel));
  if (!compressor) return Result::failure("png: out of memory");
  std::vector<uint8_t> compressed(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const size_t size = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), compressed.data(), compressed.size());
  if (size == 0) return Result::failure("png: compression failed");
  std::vector<uint8_t>().swap(filtered);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_be32(header, image.width);
  put_be32(header, image.height);
  header += char(8 * sample_bytes(image.format));
  header += char(colour_type(image.format));
  header.append(3, '\0');  // deflate, adaptive filtering, no interlace
  put_chunk(out, "IHDR", reinterpret_cast<const uint8_t*>(header.data()), header.size());
  for (size_t at = 0; at < size; at += kMaxChunk) put_chunk(out, "IDAT", compressed.data() + at, std::min(kMaxChunk, size - at));
  put_chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace imaging
