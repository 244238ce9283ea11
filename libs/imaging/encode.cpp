#include "encode.h"

#include <fcntl.h>
#include <spng.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace imaging {
namespace {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct TjFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

uint8_t png_color_type(PixelFormat format) {
  switch (channel_count(format)) {
    case 1: return SPNG_COLOR_TYPE_GRAYSCALE;
    case 2: return SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    case 3: return SPNG_COLOR_TYPE_TRUECOLOR;
    default: return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  }
}

// Lossless at libwebp's level 5 of 9 (method 4, quality 50). Level 6, the
// encoder's plain default (quality 75), follows each match chain about twice
// as far back over a window four times as tall: on a photograph (any picture
// decoded from a JPEG carries its noise) that doubles the encoding time and
// finds no longer matches, the file comes out the same size within a few
// hundred bytes of 20 MB. On flat drawings and screenshots, where repeats are
// long, level 5 costs about 2 % of the size and saves little time. Colours
// under fully transparent pixels are kept too (`exact`): lossless means every
// sample as it was. A second thread where the encoder can use one.
Outcome<std::string> encode_webp_lossless(const Image& pixels, bool alpha) {
  using Result = Outcome<std::string>;
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 5) || !WebPPictureInit(&picture)) {
    return Result::failure("webp: cannot start the encoder");
  }
  config.exact = 1;
  config.thread_level = 1;
  picture.use_argb = 1;
  picture.width = int(pixels.width);
  picture.height = int(pixels.height);
  const int stride = int(pixels.row_bytes());
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool imported = alpha ? WebPPictureImportRGBA(&picture, pixels.pixels.data(), stride)
                              : WebPPictureImportRGB(&picture, pixels.pixels.data(), stride);
  const bool encoded = imported && WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  if (!encoded) {
    WebPMemoryWriterClear(&writer);
    return Result::failure("webp: encoding failed (the picture may exceed 16383 pixels on a side)");
  }
  std::string out(reinterpret_cast<const char*>(writer.mem), writer.size);
  WebPMemoryWriterClear(&writer);
  return out;
}

}  // namespace

Outcome<std::string> encode_png(const Image& image) {
  using Result = Outcome<std::string>;
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return Result::failure("png: out of memory");
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
  spng_ihdr ihdr{};
  ihdr.width = image.width;
  ihdr.height = image.height;
  ihdr.bit_depth = uint8_t(8 * sample_bytes(image.format));
  ihdr.color_type = png_color_type(image.format);
  if (int e = spng_set_ihdr(ctx.get(), &ihdr)) return Result::failure(std::string("png: ") + spng_strerror(e));
  // SPNG_FMT_PNG takes 16-bit samples in host order.
  if (int e = spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
    return Result::failure(std::string("png: ") + spng_strerror(e));
  }
  size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer) return Result::failure(std::string("png: ") + spng_strerror(error));
  std::string out(static_cast<const char*>(buffer), length);
  std::free(buffer);
  return out;
}

Outcome<std::string> encode_jpeg(const Image& image, int quality) {
  using Result = Outcome<std::string>;
  const Image rgb = to_rgb8(image);
  std::unique_ptr<void, TjFree> tj(tjInitCompress());
  if (!tj) return Result::failure("jpeg: cannot start the encoder");
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  if (tjCompress2(tj.get(), rgb.pixels.data(), int(rgb.width), 0, int(rgb.height), TJPF_RGB, &buffer, &length,
                  TJSAMP_420, std::clamp(quality, 1, 100), 0) != 0) {
    std::string error = std::string("jpeg: ") + tjGetErrorStr2(tj.get());
    tjFree(buffer);
    return Result::failure(error);
  }
  std::string out(reinterpret_cast<const char*>(buffer), length);
  tjFree(buffer);
  return out;
}

Outcome<std::string> encode_webp(const Image& image, float quality, bool lossless) {
  using Result = Outcome<std::string>;
  const bool alpha = has_alpha(image.format);
  // The picture as it is when it is 8-bit RGB(A) already, else a copy made so.
  const PixelFormat wanted = alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  Image converted;
  if (image.format != wanted) converted = alpha ? to_rgba8(image) : to_rgb8(image);
  const Image& pixels = image.format == wanted ? image : converted;
  if (lossless) return encode_webp_lossless(pixels, alpha);
  const int stride = int(pixels.row_bytes());
  const int w = int(pixels.width), h = int(pixels.height);
  uint8_t* output = nullptr;
  const size_t length = alpha ? WebPEncodeRGBA(pixels.pixels.data(), w, h, stride, quality, &output)
                              : WebPEncodeRGB(pixels.pixels.data(), w, h, stride, quality, &output);
  if (length == 0) {
    WebPFree(output);
    return Result::failure("webp: encoding failed (the picture may exceed 16383 pixels on a side)");
  }
  std::string out(reinterpret_cast<const char*>(output), length);
  WebPFree(output);
  return out;
}

std::string write_bytes(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return system_error_text(errno);
  size_t done = 0;
  std::string error;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = system_error_text(errno);
      break;
    }
    done += size_t(n);
  }
  if (::close(fd) != 0 && error.empty()) error = system_error_text(errno);
  return error;
}

std::string write_png_file(const Image& image, const std::string& path) {
  auto png = encode_png(image);
  if (!png) return png.error();
  return write_bytes(path, png.value());
}

std::string write_jpeg_file(const Image& image, const std::string& path, int quality) {
  auto jpeg = encode_jpeg(image, quality);
  if (!jpeg) return jpeg.error();
  return write_bytes(path, jpeg.value());
}

}  // namespace imaging
