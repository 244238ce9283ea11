#pragma once
// Encoders of the image layer: PNG (libspng, at the picture's own colour type
// and depth), JPEG (TurboJPEG, baseline, 8-bit RGB) and WebP (libwebp), into
// memory or straight into a file.
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace imaging {

// Fast compression and an adaptive row filter: thumbnails favour speed.
Outcome<std::string> encode_png(const Image& image);
// For files a user keeps: the best of the five row filters per row (rows
// filtered on every processor) and deflate through libdeflate. The
// picture's own colour type and depth, as encode_png.
Outcome<std::string> encode_png_compact(const Image& image);
// Quality 1–100; alpha is dropped (not blended) and 16-bit samples reduced.
Outcome<std::string> encode_jpeg(const Image& image, int quality);
// Lossy at `quality` (0–100), or lossless (every sample kept, colours under
// transparent pixels too; `quality` then unused); RGB or RGBA by the alpha channel.
Outcome<std::string> encode_webp(const Image& image, float quality, bool lossless);

// BMP: 24-bit rows, or 32-bit with an alpha mask when the picture has
// alpha; 16-bit samples reduced.
Outcome<std::string> encode_bmp(const Image& image);
// GIF: one frame, at most 256 colours; pixels less than half opaque are
// transparent.
Outcome<std::string> encode_gif(const Image& image);

// The sizes an icon is made in: `wanted` within 1..256, ascending, without
// repeats; when none is left, the longer side capped at 256.
std::vector<uint32_t> icon_sizes(const std::vector<uint32_t>& wanted, uint32_t width, uint32_t height);
// ICO: the centred square resampled (Lanczos-3) to each size. An entry is a
// PNG when it is partly translucent or wider than 64 pixels, else a bitmap
// (a palette of 1, 4 or 8 bits where the colours are few) with a 1-bit mask.
Outcome<std::string> encode_ico(const Image& image, const std::vector<uint32_t>& wanted_sizes);

// Create or truncate `path` (mode 0666 before the umask) and write the
// encoding; the error is the system's text when the file cannot be written,
// else the encoder's.
std::string write_png_file(const Image& image, const std::string& path);
std::string write_jpeg_file(const Image& image, const std::string& path, int quality = 85);

// Bytes to a file as above (created or truncated): empty, or the system's
// error text.
std::string write_bytes(const std::string& path, std::string_view bytes);

}  // namespace imaging
