// BMP and ICO, read here: every DIB header from the 12-byte core header to
// version 5, 1/4/8-bit palettes, 16/24/32-bit pixels with or without bit
// fields (an alpha mask gives RGBA), RLE8 and RLE4 (skipped pixels stay
// transparent), bottom-up and top-down rows. An icon answers its largest
// entry, a DIB with its AND mask or an embedded PNG.
#include <algorithm>
#include <bit>
#include <cstring>

#include "decode.h"

namespace imaging {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
// A run codes at most 255 pixels in two bytes; a delta, an end of line or
// the end of the picture leaves pixels unsaid. A picture of more than this
// many pixels a byte is mostly unsaid, and is refused before allocating.
constexpr uint64_t kRleMostPixelsPerByte = 16384;

uint16_t u16le(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t u32le(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

Outcome<Decoded> fail(const std::string& what) { return Outcome<Decoded>::failure("bmp: " + what); }

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  uint8_t get(uint32_t pixel) const {
    if (mask == 0) return 0;
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
  }
  static Channel of(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.max = (uint64_t(1) << std::popcount(mask >> c.shift)) - 1;
    return c;
  }
};

struct DibHeader {
  int64_t width = 0;
  int64_t height = 0;  // rows of the picture (for an icon: half the stored height)
  bool top_down = false;
  uint16_t bpp = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  Channel red, green, blue, alpha;
  size_t palette_at = 0;
  int palette_entry = 4;
};

std::optional<std::string> read_dib_header(std::string_view dib, bool icon, DibHeader& h) {
  if (dib.size() < 12) return "truncated header";
  const uint32_t size = u32le(dib, 0);
  if (size < 12 || size > dib.size()) return "truncated header";
  int64_t stored_height;
  if (size == 12) {
    h.width = u16le(dib, 4);
    stored_height = u16le(dib, 6);
    h.bpp = u16le(dib, 10);
    h.palette_entry = 3;
  } else {
    if (size < 40) return "unsupported header size " + std::to_string(size);
    h.width = int32_t(u32le(dib, 4));
    stored_height = int32_t(u32le(dib, 8));
    h.bpp = u16le(dib, 14);
    h.compression = u32le(dib, 16);
    h.colors_used = u32le(dib, 32);
  }
  h.palette_at = size;
  if (stored_height < 0) {
    h.top_down = true;
    stored_height = -stored_height;
  }
  h.height = icon ? stored_height / 2 : stored_height;
  if (h.width <= 0 || h.height <= 0) return "invalid dimensions";
  if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
    const size_t masks_at = 40;
    const int count = h.compression == kAlphaBitfields || size >= 56 ? 4 : 3;
    if (masks_at + 4 * count > dib.size()) return "truncated bit fields";
    h.red = Channel::of(u32le(dib, masks_at));
    h.green = Channel::of(u32le(dib, masks_at + 4));
    h.blue = Channel::of(u32le(dib, masks_at + 8));
    if (count == 4) h.alpha = Channel::of(u32le(dib, masks_at + 12));
    if (size == 40) h.palette_at += 4 * (count == 4 && h.compression == kAlphaBitfields ? 4 : 3);
  } else if (h.bpp == 16) {
    h.red = Channel::of(0x7C00), h.green = Channel::of(0x03E0), h.blue = Channel::of(0x001F);
  } else if (h.bpp == 32) {
    h.red = Channel::of(0x00FF0000), h.green = Channel::of(0x0000FF00), h.blue = Channel::of(0x000000FF);
    if (icon) h.alpha = Channel::of(0xFF000000);  // icons keep alpha in the fourth byte
  }
  if (h.compression == kRle8 && h.bpp != 8) return "RLE8 needs 8 bits per pixel";
  if (h.compression == kRle4 && h.bpp != 4) return "RLE4 needs 4 bits per pixel";
  if (h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4 && h.compression != kBitfields &&
      h.compression != kAlphaBitfields) {
    return "unsupported compression " + std::to_string(h.compression);
  }
  switch (h.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return "unsupported bit depth " + std::to_string(h.bpp);
  }
  return std::nullopt;
}

struct Palette {
  std::vector<uint8_t> rgb;  // 3 bytes per entry
  void put(uint8_t* px, unsigned index) const {
    if (index * 3 + 2 < rgb.size()) {
      px[0] = rgb[index * 3], px[1] = rgb[index * 3 + 1], px[2] = rgb[index * 3 + 2];
    } else {
      px[0] = px[1] = px[2] = 0;
    }
  }
};

// `end`: where the pixel data begins when the file says so; a palette that
// claims more entries than fit before it is cut there.
std::optional<std::string> read_palette(std::string_view dib, const DibHeader& h, size_t end, Palette& palette) {
  if (h.bpp > 8) return std::nullopt;
  uint64_t count = h.colors_used ? h.colors_used : (1u << h.bpp);
  count = std::min<uint64_t>(count, 256);
  if (end > h.palette_at) count = std::min<uint64_t>(count, (end - h.palette_at) / h.palette_entry);
  if (h.palette_at + count * h.palette_entry > dib.size()) return "truncated palette";
  palette.rgb.resize(count * 3);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = h.palette_at + i * h.palette_entry;
    palette.rgb[i * 3] = uint8_t(dib[at + 2]);
    palette.rgb[i * 3 + 1] = uint8_t(dib[at + 1]);
    palette.rgb[i * 3 + 2] = uint8_t(dib[at]);
  }
  return std::nullopt;
}

size_t stride_of(int64_t width, int bpp) { return ((uint64_t(width) * bpp + 31) / 32) * 4; }

// Uncompressed rows into `out` (RGB or RGBA, 8 bits).
void read_rows(std::string_view pixels, const DibHeader& h, const Palette& palette, Image& out) {
  const size_t stride = stride_of(h.width, h.bpp);
  const int step = pixel_bytes(out.format);
  for (int64_t r = 0; r < h.height; ++r) {
    const auto* src = reinterpret_cast<const uint8_t*>(pixels.data()) + r * stride;
    uint8_t* dst = out.row(uint32_t(h.top_down ? r : h.height - 1 - r));
    for (int64_t x = 0; x < h.width; ++x, dst += step) {
      switch (h.bpp) {
        case 1: palette.put(dst, (src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: palette.put(dst, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
        case 8: palette.put(dst, src[x]); break;
        case 24:
          dst[0] = src[x * 3 + 2], dst[1] = src[x * 3 + 1], dst[2] = src[x * 3];
          break;
        default: {
          const uint32_t p = h.bpp == 16 ? uint32_t(src[x * 2] | src[x * 2 + 1] << 8)
                                         : uint32_t(src[x * 4] | src[x * 4 + 1] << 8 | src[x * 4 + 2] << 16 |
                                                    uint32_t(src[x * 4 + 3]) << 24);
          dst[0] = h.red.get(p), dst[1] = h.green.get(p), dst[2] = h.blue.get(p);
          if (step == 4) dst[3] = h.alpha.mask ? h.alpha.get(p) : 255;
        }
      }
      if (step == 4 && h.bpp <= 24) dst[3] = 255;
    }
  }
}

// RLE8 / RLE4 into RGBA; pixels never written stay transparent.
std::optional<std::string> read_rle(std::string_view data, const DibHeader& h, const Palette& palette, Image& out) {
  const bool four = h.compression == kRle4;
  int64_t x = 0, y = 0;  // y counts rows from the first stored one
  size_t at = 0;
  auto put = [&](unsigned index) {
    if (x < h.width && y < h.height) {
      uint8_t* px = out.row(uint32_t(h.top_down ? y : h.height - 1 - y)) + x * 4;
      palette.put(px, index);
      px[3] = 255;
    }
    ++x;
  };
  for (;;) {
    if (at + 2 > data.size()) return "truncated RLE data";
    const uint8_t count = uint8_t(data[at]), value = uint8_t(data[at + 1]);
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0, ++y;
    } else if (value == 1) {  // end of bitmap
      return std::nullopt;
    } else if (value == 2) {  // delta
      if (at + 2 > data.size()) return "truncated RLE data";
      x += uint8_t(data[at]), y += uint8_t(data[at + 1]);
      at += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > data.size()) return "truncated RLE data";
      for (int i = 0; i < value; ++i) {
        const uint8_t b = uint8_t(data[at + (four ? i / 2 : i)]);
        put(four ? ((i & 1) ? b & 15 : b >> 4) : b);
      }
      at += bytes + (bytes & 1);
    }
    if (y >= h.height) return std::nullopt;
  }
}

// A DIB: `dib` starts at its header; `pixels_at` is where the pixel data
// begins (from the file header), or 0 to take it after the palette.
Outcome<Decoded> decode_dib(std::string_view dib, size_t pixels_at, bool icon, const DecodeOptions& options) {
  DibHeader h;
  if (auto e = read_dib_header(dib, icon, h)) return fail(*e);
  Palette palette;
  if (auto e = read_palette(dib, h, pixels_at, palette)) return fail(*e);
  if (pixels_at == 0) pixels_at = h.palette_at + palette.rgb.size() / 3 * h.palette_entry;
  if (pixels_at > dib.size()) return fail("truncated pixel data");
  const std::string_view data = dib.substr(pixels_at);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  const bool alpha = icon || rle || (h.alpha.mask != 0 && (h.bpp == 16 || h.bpp == 32));
  const PixelFormat format = alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  if (auto e = check_image_size(h.width, h.height, format, options.max_bytes); !e.empty()) return fail(e);
  const size_t stride = stride_of(h.width, h.bpp);
  // Uncompressed data must be all there before anything is allocated.
  if (!rle && data.size() / stride < uint64_t(h.height)) return fail("truncated pixel data");
  if (rle) {
    const uint64_t least = uint64_t(h.width) * uint64_t(h.height) / kRleMostPixelsPerByte;
    if (auto e = check_file_holds(h.width, h.height, least, data.size()); !e.empty()) return fail(e);
  }
  Decoded out{blank_image(uint32_t(h.width), uint32_t(h.height), format), uint32_t(h.width), uint32_t(h.height)};
  if (rle) {
    if (auto e = read_rle(data, h, palette, out.image)) return fail(*e);
    // Alpha comes only from pixels the runs skip: runs that cover every
    // pixel make an opaque picture, without an alpha channel.
    if (!has_transparency(out.image)) out.image = to_rgb8(out.image);
    return out;
  }
  read_rows(data, h, palette, out.image);
  if (icon && h.bpp < 32) {
    // The AND mask after the colour rows: a set bit is a transparent pixel.
    const size_t mask_stride = stride_of(h.width, 1);
    const size_t mask_at = stride * h.height;
    if (data.size() >= mask_at + mask_stride * h.height) {
      for (int64_t r = 0; r < h.height; ++r) {
        const auto* bits = reinterpret_cast<const uint8_t*>(data.data()) + mask_at + r * mask_stride;
        uint8_t* dst = out.image.row(uint32_t(h.top_down ? r : h.height - 1 - r));
        for (int64_t x = 0; x < h.width; ++x) {
          if ((bits[x >> 3] >> (7 - (x & 7))) & 1) dst[x * 4 + 3] = 0;
        }
      }
    }
  }
  return out;
}

}  // namespace

Outcome<Decoded> decode_bmp(std::string_view bytes, const DecodeOptions& options) {
  if (bytes.size() < 18 || bytes.substr(0, 2) != "BM") return fail("not a BMP file");
  const uint32_t pixels_at = u32le(bytes, 10);
  if (pixels_at < 14 + 12) return fail("invalid pixel data offset");
  return decode_dib(bytes.substr(14), pixels_at - 14, false, options);
}

Outcome<Decoded> decode_ico(std::string_view bytes, const DecodeOptions& options) {
  if (bytes.size() < 6 || u16le(bytes, 0) != 0 || (u16le(bytes, 2) != 1 && u16le(bytes, 2) != 2)) {
    return Outcome<Decoded>::failure("ico: not an icon file");
  }
  const unsigned count = u16le(bytes, 4);
  if (count == 0) return Outcome<Decoded>::failure("ico: no images");
  if (6 + 16 * size_t(count) > bytes.size()) return Outcome<Decoded>::failure("ico: truncated directory");
  // The largest entry, then the deepest.
  size_t best = 0;
  uint64_t best_area = 0, best_bpp = 0;
  for (unsigned i = 0; i < count; ++i) {
    const size_t at = 6 + 16 * i;
    const uint64_t w = uint8_t(bytes[at]) ? uint8_t(bytes[at]) : 256;
    const uint64_t h = uint8_t(bytes[at + 1]) ? uint8_t(bytes[at + 1]) : 256;
    const uint64_t bpp = u16le(bytes, at + 6);
    if (i == 0 || w * h > best_area || (w * h == best_area && bpp > best_bpp)) {
      best = at, best_area = w * h, best_bpp = bpp;
    }
  }
  const uint64_t size = u32le(bytes, best + 8);
  const uint64_t offset = u32le(bytes, best + 12);
  if (offset + size > bytes.size() || size < 12) return Outcome<Decoded>::failure("ico: truncated image data");
  const std::string_view entry = bytes.substr(offset, size);
  if (entry.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return decode_png(entry, options);
  return decode_dib(entry, 0, true, options);
}

}  // namespace imaging
