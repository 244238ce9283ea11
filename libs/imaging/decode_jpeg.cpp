// JPEG through TurboJPEG. Grey pictures stay grey, everything else becomes
// 8-bit RGB (CMYK and YCCK converted here, as libjpeg does not). A picture
// may be decoded at a DCT scale of 1/8 … 1, which costs a fraction of a full
// decode when only a thumbnail is wanted.
#include <turbojpeg.h>

#include <memory>

#include "decode.h"
#include "resample.h"

namespace imaging {
namespace {

struct TjFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

std::string tj_error(void* handle) { return std::string("jpeg: ") + tjGetErrorStr2(handle); }

// The smallest scaling factor (of those TurboJPEG offers, at most 1) whose
// result still covers the wanted size.
tjscalingfactor choose_scale(int width, int height, const DecodeOptions& options) {
  tjscalingfactor best{1, 1};
  if (!options.reduce_for_bound) return best;
  uint32_t want_w = 0, want_h = 0;
  fit_within(uint32_t(width), uint32_t(height), *options.reduce_for_bound, want_w, want_h);
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num > f.denom) continue;
    const int w = TJSCALED(width, f);
    const int h = TJSCALED(height, f);
    if (uint32_t(w) < want_w || uint32_t(h) < want_h) continue;
    if (w < TJSCALED(width, best)) best = f;
  }
  return best;
}

void cmyk_to_rgb(const std::vector<uint8_t>& cmyk, Image& rgb) {
  // Adobe's files store CMYK inverted, which is what nearly every CMYK JPEG
  // is; multiplying the stored values gives the colour directly.
  const size_t count = size_t(rgb.width) * rgb.height;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &cmyk[i * 4];
    const unsigned k = p[3];
    rgb.pixels[i * 3 + 0] = static_cast<uint8_t>(p[0] * k / 255);
    rgb.pixels[i * 3 + 1] = static_cast<uint8_t>(p[1] * k / 255);
    rgb.pixels[i * 3 + 2] = static_cast<uint8_t>(p[2] * k / 255);
  }
}

}  // namespace

Outcome<Decoded> decode_jpeg(std::string_view bytes, const DecodeOptions& options) {
  std::unique_ptr<void, TjFree> tj(tjInitDecompress());
  if (!tj) return Outcome<Decoded>::failure("jpeg: cannot start the decoder");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) {
    return Outcome<Decoded>::failure(tj_error(tj.get()));
  }
  const bool gray = colorspace == TJCS_GRAY;
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const PixelFormat format = gray ? PixelFormat::Gray8 : PixelFormat::Rgb8;
  const tjscalingfactor scale = choose_scale(width, height, options);
  const int out_w = TJSCALED(width, scale);
  const int out_h = TJSCALED(height, scale);
  // The limit applies to what is allocated: the scaled picture (and for CMYK
  // its four-channel intermediate).
  if (auto e = check_image_size(out_w, out_h, cmyk ? PixelFormat::Rgba8 : format, options.max_bytes); !e.empty()) {
    return Outcome<Decoded>::failure("jpeg: " + e);
  }
  Decoded out{blank_image(out_w, out_h, format), uint32_t(width), uint32_t(height)};
  const int flags = TJFLAG_FASTUPSAMPLE | TJFLAG_NOREALLOC;
  if (cmyk) {
    std::vector<uint8_t> four(size_t(out_w) * out_h * 4);
    if (tjDecompress2(tj.get(), data, size, four.data(), out_w, 0, out_h, TJPF_CMYK, flags) != 0) {
      return Outcome<Decoded>::failure(tj_error(tj.get()));
    }
    cmyk_to_rgb(four, out.image);
    return out;
  }
  // A warning counts as a failure too: a truncated stream is not a picture.
  if (tjDecompress2(tj.get(), data, size, out.image.pixels.data(), out_w, 0, out_h, gray ? TJPF_GRAY : TJPF_RGB,
                    flags) != 0) {
    return Outcome<Decoded>::failure(tj_error(tj.get()));
  }
  return out;
}

}  // namespace imaging
