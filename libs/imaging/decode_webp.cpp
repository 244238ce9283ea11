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

Outcome<Decoded> first_frame(std::string_view bytes, const WebPBitstreamFeatures& features, const DecodeOptions& options) {
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions anim_options;
  WebPAnimDecoderOptionsInit(&anim_options);
  anim_options.color_mode = MODE_RGBA;
  anim_options.use_threads = 0;
  // The canvas size is in the header; check it before the decoder allocates.
  if (auto e = check_image_size(features.width, features.height, PixelFormat::Rgba8, options.max_bytes); !e.empty()) {
    return Outcome<Decoded>::failure("webp: " + e);
  }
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
