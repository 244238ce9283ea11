#pragma once
// Decoders of the image layer: PNG (libspng), JPEG (TurboJPEG, with DCT
// scaling), WebP (libwebp, first frame of an animation), GIF (giflib, first
// frame), BMP and ICO (ours). Every decoder reads the declared size first and
// refuses a picture beyond `max_bytes` before allocating its pixels.
#include <cstdint>
#include <string>
#include <string_view>

#include "image.h"

namespace imaging {

enum class Format { Png, Jpeg, Gif, WebP, Bmp, Ico };

struct DecodeOptions {
  uint64_t max_bytes = kDefaultMaxImageBytes;
  // JPEG only: decode at the smallest DCT scale (1/8 … 1) whose result
  // still covers the picture fitted into bound × bound (fit_within).
  std::optional<uint32_t> reduce_for_bound;
  // JPEG only: chroma upsampled smoothly, as libjpeg does by default (and
  // vips and most viewers with it), instead of by repeating samples, which
  // is quicker and serves thumbnails.
  bool smooth_chroma = false;
};

struct Decoded {
  Image image;
  // The picture's own size as its header declares it; differs from the
  // image's size only when a JPEG was decoded at a reduced scale.
  uint32_t full_width = 0;
  uint32_t full_height = 0;
};

Outcome<Decoded> decode_png(std::string_view bytes, const DecodeOptions& options = {});
Outcome<Decoded> decode_jpeg(std::string_view bytes, const DecodeOptions& options = {});
Outcome<Decoded> decode_gif(std::string_view bytes, const DecodeOptions& options = {});
Outcome<Decoded> decode_webp(std::string_view bytes, const DecodeOptions& options = {});
Outcome<Decoded> decode_bmp(std::string_view bytes, const DecodeOptions& options = {});
Outcome<Decoded> decode_ico(std::string_view bytes, const DecodeOptions& options = {});

Outcome<Decoded> decode(Format format, std::string_view bytes, const DecodeOptions& options = {});

// The format named by a stream's first bytes, if it is one we decode.
std::optional<Format> sniff_format(std::string_view bytes);

// Reads the whole file and decodes it by `format`. A file that
// cannot be opened answers the system's error text.
Outcome<Decoded> decode_file(const std::string& path, Format format, const DecodeOptions& options = {});

}  // namespace imaging
