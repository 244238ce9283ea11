// WebP through libwebp: a still picture as RGB or RGBA (by its alpha flag),
// an animation as the RGBA canvas of its first frame.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "decode.h"

namespace imaging {
namespace {

struct AnimFree {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// A VP8 key frame codes each 16 × 16 macroblock's modes with fixed
// probabilities, which cost well over a bit; so a lossy picture, and an
// animation's canvas, holds at most this many pixels a byte. Lossless
// pictures can code a whole picture of one colour in a few bytes, so they
// are not bounded by their size; they decode into memory the library
// writes as it goes, which a stream that ends early never fills.
constexpr uint64_t kLossyMostPixelsPerByte = 4096;

std::string check_lossy_holds(const WebPBitstreamFeatures& features, size_t file_bytes) {
  const uint64_t least = uint64_t(features.width) * uint64_t(features.height) / kLossyMostPixelsPerByte;
  return check_file_holds(features.width, features.height, least, file_bytes);
}

struct BufferFree {
  WebPDecBuffer* buffer;
  ~BufferFree() { WebPFreeDecBuffer(buffer); }
};

Outcome<Decoded> lossless(std::string_view bytes, WebPDecoderConfig& config, PixelFormat format) {
  config.output.colorspace = format == PixelFormat::Rgba8 ? MODE_RGBA : MODE_RGB;
  BufferFree release{&config.output};
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (WebPDecode(data, bytes.size(), &config) != VP8_STATUS_OK) return Outcome<Decoded>::failure("webp: cannot decode the image");
  const WebPRGBABuffer& decoded = config.output.u.RGBA;
  const uint32_t width = uint32_t(config.output.width), height = uint32_t(config.output.height);
  Decoded out{blank_image(width, height, format), width, height};
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(out.image.row(y), decoded.rgba + size_t(y) * size_t(decoded.stride), out.image.row_bytes());
  }
  return out;
}

Outcome<Decoded> first_frame(std::string_view bytes, const WebPBitstreamFeatures& features, const DecodeOptions& options) {
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions anim_options;
  WebPAnimDecoderOptionsInit(&anim_options);
  anim_options.color_mode = MODE_RGBA;
  anim_options.use_threads = 0;
  // The canvas size is in the header; check it before the decoder allocates
  // (and clears) it.
  if (auto e = check_image_size(features.width, features.height, PixelFormat::Rgba8, options.max_bytes); !e.empty()) {
    return Outcome<Decoded>::failure("webp: " + e);
  }
  if (auto e = check_lossy_holds(features, bytes.size()); !e.empty()) return Outcome<Decoded>::failure("webp: " + e);
  std::unique_ptr<WebPAnimDecoder, AnimFree> decoder(WebPAnimDecoderNew(&data, &anim_options));
  if (!decoder) return Outcome<Decoded>::failure("webp: invalid animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return Outcome<Decoded>::failure("webp: invalid animation");
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) return Outcome<Decoded>::failure("webp: cannot decode the first frame");
  Decoded out{blank_image(info.canvas_width, info.canvas_height, PixelFormat::Rgba8), info.canvas_width, info.canvas_height};
  std::memcpy(out.image.pixels.data(), canvas, out.image.pixels.size());
  return out;
}

}  // namespace

Outcome<Decoded> decode_webp(std::string_view bytes, const DecodeOptions& options) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return Outcome<Decoded>::failure("webp: not a WebP image");
  if (features.has_animation) return first_frame(bytes, features, options);
  const PixelFormat format = features.has_alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  if (auto e = check_image_size(features.width, features.height, format, options.max_bytes); !e.empty()) {
    return Outcome<Decoded>::failure("webp: " + e);
  }
  if (features.format == 2) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Outcome<Decoded>::failure("webp: cannot start the decoder");
    return lossless(bytes, config, format);
  }
  if (auto e = check_lossy_holds(features, bytes.size()); !e.empty()) return Outcome<Decoded>::failure("webp: " + e);
  Decoded out{blank_image(features.width, features.height, format), uint32_t(features.width), uint32_t(features.height)};
  auto& image = out.image;
  const int stride = static_cast<int>(image.row_bytes());
  const uint8_t* done = features.has_alpha
                            ? WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride)
                            : WebPDecodeRGBInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride);
  if (done == nullptr) return Outcome<Decoded>::failure("webp: cannot decode the image");
  return out;
}

}  // namespace imaging
