#pragma once
// Decoded pictures as the image layer passes them around: packed rows of 8-
// or 16-bit samples (16-bit in host byte order), grey or colour, with or
// without alpha. Nothing here knows files, formats or the application.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace imaging {

enum class PixelFormat : uint8_t { Gray8, GrayAlpha8, Rgb8, Rgba8, Gray16, GrayAlpha16, Rgb16, Rgba16 };

int channel_count(PixelFormat format);
int sample_bytes(PixelFormat format);  // 1 or 2
inline int pixel_bytes(PixelFormat format) { return channel_count(format) * sample_bytes(format); }
bool has_alpha(PixelFormat format);

struct Image;
// True when the picture has an alpha channel and some pixel is not fully
// opaque.
bool has_transparency(const Image& image);

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  std::vector<uint8_t> pixels;  // height rows of row_bytes()

  size_t row_bytes() const { return size_t(width) * pixel_bytes(format); }
  const uint8_t* row(uint32_t y) const { return pixels.data() + y * row_bytes(); }
  uint8_t* row(uint32_t y) { return pixels.data() + y * row_bytes(); }
};

// A value or the text of what went wrong; the library never throws.
template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  static Outcome failure(std::string error) { return Outcome(std::move(error), 0); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Outcome(std::string error, int) : error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

// The most a decoder may allocate for one picture's pixels; the declared
// size in a header is checked against it before anything is allocated.
inline constexpr uint64_t kDefaultMaxImageBytes = 512ull << 20;

// Empty when width × height pixels of `format` fit in `max_bytes`, else the
// decoder's error text. Zero sizes are refused as well.
std::string check_image_size(uint64_t width, uint64_t height, PixelFormat format, uint64_t max_bytes);

// Empty when a file of `file_bytes` can hold a picture of width × height,
// else the decoder's error text. `least_bytes` is the fewest bytes the format
// could code that picture in, at its best possible compression: a header
// declaring more than its file can hold is refused before any allocation.
std::string check_file_holds(uint64_t width, uint64_t height, uint64_t least_bytes, uint64_t file_bytes);

// The system's text for an error number, with the number, as the rest of
// the application words it.
std::string system_error_text(int err);

// An image of that size with its pixel buffer allocated (zeroed).
Image blank_image(uint32_t width, uint32_t height, PixelFormat format);

// The same picture as 8-bit RGB (alpha dropped, not blended; 16-bit samples
// take their high byte) or as 8-bit RGBA (opaque where there was no alpha).
Image to_rgb8(const Image& image);
Image to_rgba8(const Image& image);

}  // namespace imaging
