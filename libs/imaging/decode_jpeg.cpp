// JPEG through TurboJPEG. Grey pictures stay grey, everything else becomes
// 8-bit RGB (CMYK and YCCK converted here, as libjpeg does not). A picture
// may be decoded at a DCT scale of 1/8 … 1, which costs a fraction of a full
// decode when only a thumbnail is wanted.
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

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

// What the frame header and the first scan header say about the work a
// decode will do, read before TurboJPEG allocates anything.
struct FrameFacts {
  uint64_t width = 0;
  uint64_t height = 0;
  bool progressive = false;
  bool arithmetic = false;
  // Blocks of the largest component, and the coefficient bytes of all of them.
  uint64_t largest_component_blocks = 0;
  uint64_t coefficient_bytes = 0;
  // The first scan carries fewer components than the frame: all of the
  // picture's coefficients are held until the last scan (as progressive does).
  bool whole_picture_buffered = false;
};

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

std::optional<FrameFacts> read_frame(std::string_view b) {
  struct Component {
    uint64_t h, v;
  };
  std::vector<Component> components;
  FrameFacts facts;
  size_t i = 2;  // after SOI
  auto byte = [&](size_t at) { return static_cast<uint8_t>(b[at]); };
  while (i + 4 <= b.size()) {
    if (byte(i) != 0xFF) return std::nullopt;
    uint8_t marker = byte(i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;
      continue;
    }
    size_t length = (size_t(byte(i + 2)) << 8) | byte(i + 3);
    if (length < 2 || i + 2 + length > b.size()) return std::nullopt;
    const size_t body = i + 4;
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && length >= 8) {
      facts.height = (uint64_t(byte(body + 1)) << 8) | byte(body + 2);
      facts.width = (uint64_t(byte(body + 3)) << 8) | byte(body + 4);
      facts.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      facts.arithmetic = marker >= 0xC9;
      size_t count = byte(body + 5);
      if (length < 8 + 3 * count) return std::nullopt;
      for (size_t c = 0; c < count; ++c) {
        uint8_t sampling = byte(body + 6 + 3 * c + 1);
        components.push_back({std::max<uint64_t>(1, sampling >> 4), std::max<uint64_t>(1, sampling & 15)});
      }
    } else if (marker == 0xDA) {
      if (components.empty() || length < 3) return std::nullopt;
      facts.whole_picture_buffered = facts.progressive || byte(body) < components.size();
      uint64_t h_max = 1, v_max = 1;
      for (const auto& c : components) h_max = std::max(h_max, c.h), v_max = std::max(v_max, c.v);
      for (const auto& c : components) {
        uint64_t wide = ceil_div(ceil_div(facts.width * c.h, h_max), 8);
        uint64_t tall = ceil_div(ceil_div(facts.height * c.v, v_max), 8);
        facts.largest_component_blocks = std::max(facts.largest_component_blocks, wide * tall);
        // Padded to whole MCUs; 64 coefficients of 2 bytes a block.
        facts.coefficient_bytes += ceil_div(facts.width, 8 * h_max) * c.h * ceil_div(facts.height, 8 * v_max) * c.v * 128;
      }
      return facts;
    }
    i += 2 + length;
  }
  return std::nullopt;
}

// A picture the file cannot hold, or whose coefficients alone would pass
// the memory limit, is refused before the decoder sees it. With Huffman
// coding every block of every component costs at least one bit.
std::string check_frame(std::string_view bytes, const DecodeOptions& options) {
  auto facts = read_frame(bytes);
  if (!facts) return {};  // TurboJPEG gives the reason
  if (!facts->arithmetic) {
    const uint64_t least = (facts->largest_component_blocks + 7) / 8;
    if (auto e = check_file_holds(facts->width, facts->height, least, bytes.size()); !e.empty()) return e;
  }
  if (facts->whole_picture_buffered && facts->coefficient_bytes > options.max_bytes) {
    return "image of " + std::to_string(facts->width) + "x" + std::to_string(facts->height) +
           " exceeds the memory limit of " + std::to_string(options.max_bytes) + " bytes";
  }
  return {};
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
  if (auto refused = check_frame(bytes, options); !refused.empty()) return Outcome<Decoded>::failure("jpeg: " + refused);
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
  const int flags = (options.smooth_chroma ? 0 : TJFLAG_FASTUPSAMPLE) | TJFLAG_NOREALLOC;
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
