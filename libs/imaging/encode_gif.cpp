/*
 * Encodes one picture as a single-frame GIF in memory. Pixels become 8-bit RGBA, split into colour
 * planes that the quantiser turns into a palette and one index per pixel. Mostly transparent
 * pixels are then pointed at an extra entry, and giflib writes the result through a callback into
 * a string, which is complete once the file is closed.
 */
#include <gif_lib.h>

#include <memory>
#include <vector>

#include "encode.h"

namespace imaging {
namespace {

struct GifWriter {
  std::string bytes;
  // UserData is the pointer handed to EGifOpen; returning the full length reports a complete
  // write.
  static int write(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<GifWriter*>(gif->UserData)->bytes.append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
  }
};

struct GifClose {
  // Runs on the failure paths, where an earlier error is already being returned, so the close
  // error is dropped.
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

std::string gif_error(int code) {
  const char* text = GifErrorString(code);
  return std::string("gif: ") + (text ? text : "encoding failed");
}

}  // namespace

// One frame; colours reduced to a palette by median cut (giflib's
// quantiser). Pixels less than half opaque become the transparent entry.
Outcome<std::string> encode_gif(const Image& image) {
  using Result = Outcome<std::string>;
  if (image.width == 0 || image.height == 0) return Result::failure("gif: the picture is empty");
  // GIF stores width and height in 16 bits.
  if (image.width > 0xffff || image.height > 0xffff) return Result::failure("gif: the picture is too large");
  const Image rgba = to_rgba8(image);
  const size_t count = size_t(image.width) * image.height;
  std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
  bool transparent = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba.pixels.data() + 4 * i;
    red[i] = p[0];
    green[i] = p[1];
    blue[i] = p[2];
    transparent = transparent || p[3] < 128;
  }
  // With transparency one of the 256 entries is held back, so the extra index is at most 255 and
  // fits a byte.
  int colours = transparent ? 255 : 256;
  std::vector<GifColorType> palette(256);
  if (GifQuantizeBuffer(image.width, image.height, &colours, red.data(), green.data(), blue.data(),
                        indices.data(), palette.data()) == GIF_ERROR) {
    return Result::failure("gif: cannot reduce the colours");
  }
  // The quantiser updates the count, so this is the first index after its colours.
  const int transparent_index = transparent ? colours : -1;
  if (transparent) {
    for (size_t i = 0; i < count; ++i) {
      if (rgba.pixels[4 * i + 3] < 128) indices[i] = GifByteType(transparent_index);
    }
  }
  const int used = transparent ? colours + 1 : colours;
  // A colour table holds a power of two entries: 5 used entries give 3 bits and a table of 8, with
  // the spare ones black.
  int bits = 1;
  while ((1 << bits) < used) ++bits;
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(1 << bits, nullptr),
                                                                 GifFreeMapObject);
  if (!map) return Result::failure("gif: out of memory");
  for (int i = 0; i < (1 << bits); ++i) map->Colors[i] = i < colours ? palette[size_t(i)] : GifColorType{0, 0, 0};

  // Declared before the handle so that it is destroyed after it: closing still writes here.
  GifWriter writer;
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(EGifOpen(&writer, GifWriter::write, &error));
  if (!gif) return Result::failure(gif_error(error));
  // Graphics control extensions belong to GIF89a, and the version goes out with the screen
  // descriptor.
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), int(image.width), int(image.height), bits, 0, map.get()) == GIF_ERROR) {
    return Result::failure(gif_error(gif->Error));
  }
  // The extension applies to the image that follows, so it precedes the image descriptor.
  if (transparent) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent_index};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) {
      return Result::failure(gif_error(gif->Error));
    }
  }
  if (EGifPutImageDesc(gif.get(), 0, 0, int(image.width), int(image.height), false, nullptr) == GIF_ERROR) {
    return Result::failure(gif_error(gif->Error));
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    if (EGifPutLine(gif.get(), indices.data() + size_t(y) * image.width, int(image.width)) == GIF_ERROR) {
      return Result::failure(gif_error(gif->Error));
    }
  }
  // Released first so the deleter does not close it again. Closing writes the trailer, so its
  // error counts and the bytes are taken afterwards.
  GifFileType* raw = gif.release();
  if (EGifCloseFile(raw, &error) == GIF_ERROR) return Result::failure(gif_error(error));
  return std::move(writer.bytes);
}

}  // namespace imaging
