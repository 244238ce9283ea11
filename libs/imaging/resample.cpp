/*
 * Scales pictures by a box filter or by Lanczos with three lobes, and computes sizes that fit a
 * bound. Both filters work one axis at a time: the width pass makes an intermediate picture and
 * the height pass runs over that, with an axis whose size already matches skipped. For each pass
 * the source positions and weights are worked out once per target column or row, then reused for
 * every line and channel. The public functions settle zero sizes first and choose 8- or 16-bit
 * code, since the inner functions divide by the target size and subtract 1 from the source size.
 */
#include "resample.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

// How one target column (or row) is made from the source along one axis:
// either the mean of [first, first + count) or a blend of first and
// first + 1 with `fraction` of the second.
struct Tap {
  uint32_t first = 0;
  uint32_t count = 1;
  float fraction = 0;
  // Selects the mode: when set, `count` is ignored; when clear, `fraction` is.
  bool blend = false;
};

std::vector<Tap> box_taps(uint32_t source, uint32_t target) {
  std::vector<Tap> taps(target);
  const double ratio = double(source) / target;
  for (uint32_t t = 0; t < target; ++t) {
    Tap& tap = taps[t];
    if (ratio < 1.0) {  // enlarging: linear between the two neighbours
      const double at = t * ratio;
      // From 2 pixels to 4 the positions are 0, 0.5, 1 and 1.5. The second target blends both
      // pixels equally; the last has no right neighbour and copies pixel 1.
      tap.first = std::min<uint32_t>(uint32_t(at), source - 1);
      tap.fraction = float(at - tap.first);
      tap.blend = tap.first + 1 < source && tap.fraction > 0;
      continue;
    }
    // Source pixels whose left edge lies in [t·ratio, (t+1)·ratio).
    const auto begin = uint32_t(std::ceil(t * ratio - 1e-9));
    const auto end = std::min<uint32_t>(uint32_t(std::ceil((t + 1) * ratio - 1e-9)), source);
    tap.first = std::min(begin, source - 1);
    tap.count = std::max<uint32_t>(end > begin ? end - begin : 1, 1);
    if (tap.first + tap.count > source) tap.count = source - tap.first;
  }
  return taps;
}

// Adds a half and truncates, which rounds to nearest. Clamping has to come before the cast, as
// converting an out-of-range double to an integer is undefined; Lanczos sums can fall below 0 or
// above the maximum.
template <class S>
S rounded(double v) {
  const double max = double(std::numeric_limits<S>::max());
  return S(std::clamp(v + 0.5, 0.0, max));
}

// One axis of box scaling; `S` is the sample type. The other axis is kept.
template <class S>
Image box_pass(const Image& in, uint32_t width, uint32_t height, bool horizontal) {
  Image out = blank_image(width, height, in.format);
  const int channels = channel_count(in.format);
  const auto taps = box_taps(horizontal ? in.width : in.height, horizontal ? width : height);
  // Used by the vertical pass, one sum per sample of a row. 64 bits hold 16-bit samples added over
  // any possible row count.
  std::vector<uint64_t> sums(size_t(channels) * (horizontal ? 1 : width));
  for (uint32_t y = 0; y < height; ++y) {
    auto* dst = reinterpret_cast<S*>(out.row(y));
    if (horizontal) {
      const auto* src = reinterpret_cast<const S*>(in.row(y));
      for (uint32_t x = 0; x < width; ++x) {
        const Tap& tap = taps[x];
        for (int c = 0; c < channels; ++c) {
          // Points at channel c of the first source pixel, so p[channels] is the same channel one
          // pixel to the right.
          const S* p = src + size_t(tap.first) * channels + c;
          if (tap.blend) {
            dst[size_t(x) * channels + c] = rounded<S>(p[0] + (double(p[channels]) - p[0]) * tap.fraction);
            continue;
          }
          uint64_t sum = 0;
          for (uint32_t k = 0; k < tap.count; ++k) sum += p[size_t(k) * channels];
          // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives 4.
          dst[size_t(x) * channels + c] = S((sum + tap.count / 2) / tap.count);
        }
      }
      continue;
    }
    // One tap serves the whole target row, so source rows are added up one after another in memory
    // order.
    const Tap& tap = taps[y];
    const size_t row_samples = size_t(width) * channels;
    if (tap.blend) {
      const auto* a = reinterpret_cast<const S*>(in.row(tap.first));
      const auto* b = reinterpret_cast<const S*>(in.row(tap.first + 1));
      for (size_t i = 0; i < row_samples; ++i) dst[i] = rounded<S>(a[i] + (double(b[i]) - a[i]) * tap.fraction);
      continue;
    }
    // The sums are shared by all target rows and must start again from zero.
    std::fill(sums.begin(), sums.end(), 0);
    for (uint32_t k = 0; k < tap.count; ++k) {
      const auto* src = reinterpret_cast<const S*>(in.row(tap.first + k));
      for (size_t i = 0; i < row_samples; ++i) sums[i] += src[i];
    }
    for (size_t i = 0; i < row_samples; ++i) dst[i] = S((sums[i] + tap.count / 2) / tap.count);
  }
  return out;
}

template <class S>
Image box(const Image& image, uint32_t width, uint32_t height) {
  // Reduce the longer work first: the horizontal pass, then the vertical one
  // over the already narrowed rows.
  Image wide = width == image.width ? image : box_pass<S>(image, width, image.height, true);
  return height == image.height ? wide : box_pass<S>(wide, width, height, false);
}

double sinc(double x) {
  // The limit at zero; the formula below would divide 0 by 0.
  if (x == 0) return 1;
  x *= M_PI;
  return std::sin(x) / x;
}

double lanczos3(double x) { return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0; }

// w[k] is the weight of source pixel first + k.
struct Weights {
  uint32_t first = 0;
  std::vector<float> w;
};

std::vector<Weights> lanczos_weights(uint32_t source, uint32_t target) {
  std::vector<Weights> all(target);
  const double ratio = double(source) / target;
  // When shrinking, the kernel widens with the ratio so that every source pixel contributes; when
  // enlarging, it keeps its reach of 3 source pixels.
  const double scale = std::max(ratio, 1.0);
  const double support = 3 * scale;
  for (uint32_t t = 0; t < target; ++t) {
    // Measured between pixel centres, which keeps the picture from shifting. From 4 pixels to 2,
    // target 0 has its centre at 1.0, midway between the centres of source pixels 0 and 1.
    const double center = (t + 0.5) * ratio;
    const auto left = int64_t(std::max(0.0, std::floor(center - support)));
    const auto right = int64_t(std::min(double(source), std::ceil(center + support)));
    Weights& wt = all[t];
    wt.first = uint32_t(left);
    double total = 0;
    for (int64_t i = left; i < right; ++i) {
      const double v = lanczos3((i + 0.5 - center) / scale);
      wt.w.push_back(float(v));
      total += v;
    }
    // Makes the weights add up to 1, so flat areas keep their value even at the borders, where the
    // window is cut off.
    if (total != 0) {
      for (float& v : wt.w) v = float(v / total);
    }
  }
  return all;
}

template <class S>
Image lanczos_pass(const Image& in, uint32_t width, uint32_t height, bool horizontal) {
  Image out = blank_image(width, height, in.format);
  const int channels = channel_count(in.format);
  const auto weights = lanczos_weights(horizontal ? in.width : in.height, horizontal ? width : height);
  for (uint32_t y = 0; y < height; ++y) {
    auto* dst = reinterpret_cast<S*>(out.row(y));
    for (uint32_t x = 0; x < width; ++x) {
      const Weights& wt = weights[horizontal ? x : y];
      for (int c = 0; c < channels; ++c) {
        double acc = 0;
        for (size_t k = 0; k < wt.w.size(); ++k) {
          // The k-th weight steps along the row in the horizontal pass and down the column in the
          // vertical one.
          const S* src = horizontal ? reinterpret_cast<const S*>(in.row(y)) + size_t(wt.first + k) * channels
                                    : reinterpret_cast<const S*>(in.row(uint32_t(wt.first + k))) + size_t(x) * channels;
          acc += wt.w[k] * src[c];
        }
        dst[size_t(x) * channels + c] = rounded<S>(acc - 0.0);
      }
    }
  }
  return out;
}

template <class S>
Image lanczos(const Image& image, uint32_t width, uint32_t height) {
  Image wide = width == image.width ? image : lanczos_pass<S>(image, width, image.height, true);
  return height == image.height ? wide : lanczos_pass<S>(wide, width, height, false);
}

}  // namespace

Image resize_box(const Image& image, uint32_t width, uint32_t height) {
  // A target side of 0 becomes 1, so the ratio never divides by zero.
  width = std::max<uint32_t>(width, 1), height = std::max<uint32_t>(height, 1);
  // An empty source gives a zeroed picture of the requested size.
  if (image.width == 0 || image.height == 0) return blank_image(width, height, image.format);
  return sample_bytes(image.format) == 2 ? box<uint16_t>(image, width, height) : box<uint8_t>(image, width, height);
}

Image resize_lanczos3(const Image& image, uint32_t width, uint32_t height) {
  width = std::max<uint32_t>(width, 1), height = std::max<uint32_t>(height, 1);
  if (image.width == 0 || image.height == 0) return blank_image(width, height, image.format);
  return sample_bytes(image.format) == 2 ? lanczos<uint16_t>(image, width, height)
                                         : lanczos<uint8_t>(image, width, height);
}

// Scales both sides by the smaller ratio, enlarging as well: with bound 100, 50×20 becomes 100×40.
// A side that rounds to 0 is raised to 1, so 10000×10 becomes 100×1.
void fit_within(uint32_t width, uint32_t height, uint32_t bound, uint32_t& out_w, uint32_t& out_h) {
  if (width == 0 || height == 0) {
    out_w = out_h = 1;
    return;
  }
  const double r = std::min(double(bound) / width, double(bound) / height);
  out_w = uint32_t(std::max(1.0, std::round(width * r)));
  out_h = uint32_t(std::max(1.0, std::round(height * r)));
}

}  // namespace imaging
