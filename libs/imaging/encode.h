#pragma once
// Encoders of the image layer: PNG (libspng, at the picture's own colour type
// and depth), JPEG (TurboJPEG, baseline, 8-bit RGB) and WebP (libwebp), into
// memory or straight into a file.
#include <string>

#include "image.h"

namespace imaging {

// Fast compression and an adaptive row filter: thumbnails favour speed.
Outcome<std::string> encode_png(const Image& image);
// Quality 1–100; alpha is dropped (not blended) and 16-bit samples reduced.
Outcome<std::string> encode_jpeg(const Image& image, int quality);
// Lossy at `quality` (0–100), or lossless; RGB or RGBA by the alpha channel.
Outcome<std::string> encode_webp(const Image& image, float quality, bool lossless);

// Create or truncate `path` (mode 0666 before the umask) and write the
// encoding; the error is the system's text when the file cannot be written,
// else the encoder's.
std::string write_png_file(const Image& image, const std::string& path);
std::string write_jpeg_file(const Image& image, const std::string& path, int quality = 85);

// Bytes to a file as above (created or truncated): empty, or the system's
// error text.
std::string write_bytes(const std::string& path, std::string_view bytes);

}  // namespace imaging
