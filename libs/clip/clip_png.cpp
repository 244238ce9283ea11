/*
 * Turns PNG bytes into an RGBA image: imaging decodes them under a 64 MiB cap, to_rgba8 brings the
 * result to four bytes per pixel, and the buffer is measured before its pixels are moved out.
 * Failures, running out of memory included, come back as a ClipError.
 */
#include <new>

#include "clip/clip_preview.h"
#include "imaging/decode.h"

namespace clip {

namespace {

// The decoding memory a preview may take.
constexpr uint64_t kPreviewDecodeBytes = 64ull << 20;

}  // namespace

ClipResult<RgbaImage> decode_png_rgba(std::string_view png) {
  try {
    imaging::DecodeOptions options;
    options.max_bytes = kPreviewDecodeBytes;
    auto decoded = imaging::decode_png(png, options);
    if (!decoded) return ClipError{ClipErrorKind::PngDecode, decoded.error()};
    imaging::Image rgba = imaging::to_rgba8(decoded.value().image);
    // Multiplied in 64 bits so that large sides cannot wrap; a 100x50 picture must hold 20,000
    // bytes.
    const uint64_t wanted = uint64_t(rgba.width) * rgba.height * 4;
    if (rgba.pixels.size() != wanted) {
      return ClipError{ClipErrorKind::InvalidArgument, "RGBA buffer of " + std::to_string(rgba.pixels.size()) +
                                                           " bytes does not match " + std::to_string(rgba.width) + "x" +
                                                           std::to_string(rgba.height)};
    }
    return RgbaImage{rgba.width, rgba.height, std::move(rgba.pixels)};
  } catch (const std::bad_alloc&) {
    return ClipError{ClipErrorKind::PngDecode, "not enough memory to decode the preview"};
  }
}

}  // namespace clip
