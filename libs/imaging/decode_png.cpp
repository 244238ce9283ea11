// PNG through libspng: grey, grey with alpha, RGB and RGBA at their own
// depth (16-bit stays 16-bit, host order); palettes and low-depth grey are
// expanded to 8 bits; a tRNS chunk adds an alpha channel.
#include <spng.h>

#include <memory>

#include "decode.h"

namespace imaging {
namespace {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::string spng_error(int code) { return std::string("png: ") + spng_strerror(code); }

struct Target {
  PixelFormat format;
  int spng_format;
};

Target target_for(const spng_ihdr& ihdr, bool transparency) {
  const bool wide = ihdr.bit_depth == 16;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      if (wide) return transparency ? Target{PixelFormat::GrayAlpha16, SPNG_FMT_GA16} : Target{PixelFormat::Gray16, SPNG_FMT_PNG};
      return transparency ? Target{PixelFormat::GrayAlpha8, SPNG_FMT_GA8} : Target{PixelFormat::Gray8, SPNG_FMT_G8};
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      return {wide ? PixelFormat::GrayAlpha16 : PixelFormat::GrayAlpha8, SPNG_FMT_PNG};
    case SPNG_COLOR_TYPE_TRUECOLOR:
      if (wide) return transparency ? Target{PixelFormat::Rgba16, SPNG_FMT_RGBA16} : Target{PixelFormat::Rgb16, SPNG_FMT_PNG};
      return transparency ? Target{PixelFormat::Rgba8, SPNG_FMT_RGBA8} : Target{PixelFormat::Rgb8, SPNG_FMT_RGB8};
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
      return wide ? Target{PixelFormat::Rgba16, SPNG_FMT_RGBA16} : Target{PixelFormat::Rgba8, SPNG_FMT_RGBA8};
    default:  // indexed
      return transparency ? Target{PixelFormat::Rgba8, SPNG_FMT_RGBA8} : Target{PixelFormat::Rgb8, SPNG_FMT_RGB8};
  }
}

// Deflate codes at most 258 bytes in two bits (a longest match at distance
// one with one-bit codes), so its output is at most 1032 times its input.
constexpr uint64_t kDeflateMostRatio = 1032;

int channels_of(uint8_t color_type) {
  switch (color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;  // grey and palette indices
  }
}

// The scanlines the compressed data must inflate to, each with its filter byte.
uint64_t raw_bytes(const spng_ihdr& ihdr) {
  const uint64_t bits = uint64_t(ihdr.width) * channels_of(ihdr.color_type) * ihdr.bit_depth;
  return uint64_t(ihdr.height) * (1 + (bits + 7) / 8);
}

}  // namespace

Outcome<Decoded> decode_png(std::string_view bytes, const DecodeOptions& options) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
  if (!ctx) return Outcome<Decoded>::failure("png: out of memory");
  // Ancillary chunks with bad checksums are dropped, as browsers do.
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  spng_set_image_limits(ctx.get(), 0x7FFFFFFF, 0x7FFFFFFF);
  if (int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return Outcome<Decoded>::failure(spng_error(e));
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx.get(), &ihdr)) return Outcome<Decoded>::failure(spng_error(e));
  spng_trns trns{};
  const bool transparency = spng_get_trns(ctx.get(), &trns) == 0;
  const Target target = target_for(ihdr, transparency);
  if (auto e = check_image_size(ihdr.width, ihdr.height, target.format, options.max_bytes); !e.empty()) {
    return Outcome<Decoded>::failure("png: " + e);
  }
  const uint64_t least = raw_bytes(ihdr) / kDeflateMostRatio;
  if (auto e = check_file_holds(ihdr.width, ihdr.height, least, bytes.size()); !e.empty()) {
    return Outcome<Decoded>::failure("png: " + e);
  }
  size_t size = 0;
  if (int e = spng_decoded_image_size(ctx.get(), target.spng_format, &size)) return Outcome<Decoded>::failure(spng_error(e));
  Decoded out{blank_image(ihdr.width, ihdr.height, target.format), ihdr.width, ihdr.height};
  if (size != out.image.pixels.size()) return Outcome<Decoded>::failure("png: unexpected decoded size");
  const int flags = transparency ? SPNG_DECODE_TRNS : 0;
  if (int e = spng_decode_image(ctx.get(), out.image.pixels.data(), size, target.spng_format, flags)) {
    return Outcome<Decoded>::failure(spng_error(e));
  }
  return out;
}

}  // namespace imaging
