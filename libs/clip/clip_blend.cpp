// Compiled with -ffp-contract=off and without fast-math: every product and
// sum is rounded to float on its own, in the order written, so renders
// agree bit for bit with any other implementation of the same order.
#include "clip/clip_blend.h"

#include <algorithm>
#include <cmath>

namespace clip {

namespace {

struct Color3 {
  float r, g, b;
};

float lum(Color3 c) { return (0.3f * c.r + 0.59f * c.g) + 0.11f * c.b; }
float max3(Color3 c) { return std::max(c.r, std::max(c.g, c.b)); }
float min3(Color3 c) { return std::min(c.r, std::min(c.g, c.b)); }
float sat(Color3 c) { return max3(c) - min3(c); }

Color3 set_sat(Color3 c, float s) {
  const float mx = max3(c), mn = min3(c);
  if (mx == mn) return {0, 0, 0};
  const float range = mx - mn;
  return {(c.r - mn) * s / range, (c.g - mn) * s / range, (c.b - mn) * s / range};
}

Color3 clip_color(Color3 c) {
  const float l = lum(c), n = min3(c), x = max3(c);
  float* channels[3] = {&c.r, &c.g, &c.b};
  if (n < 0) {
    for (float* v : channels) *v = (*v - l) * l / (l - n) + l;
  }
  if (x > 1) {
    for (float* v : channels) *v = (*v - l) * (1 - l) / (x - l) + l;
  }
  return c;
}

Color3 set_lum(Color3 c, float l) {
  const float d = l - lum(c);
  return clip_color({c.r + d, c.g + d, c.b + d});
}

float color_dodge(float s, float d) {
  if (d == 0) return 0;
  if (s >= 1) return 1;
  return std::min(d / (1 - s), 1.0f);
}

float color_burn(float s, float d) {
  if (d >= 1) return 1;
  if (s <= 0) return 0;
  return 1 - std::min((1 - d) / s, 1.0f);
}

float soft_light(float s, float d) {
  if (s <= 0.5f) return d - (1 - d) * ((1 - (s + s)) * d);
  const float f = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
  return (f - d) * ((s + s) - 1) + d;
}

float vivid_light(float s, float d) {
  if (s <= 0.5f) return color_burn(s + s, d);
  return color_dodge((s + s) - 1, d);
}

float separable(BlendMode mode, float s, float d) {
  switch (mode) {
    case BlendMode::Darken: return std::min(d, s);
    case BlendMode::Multiply: return s * d;
    case BlendMode::ColorBurn: return color_burn(s, d);
    case BlendMode::LinearBurn: return std::max((s + d) - 1, 0.0f);
    case BlendMode::Subtract: return std::max(d - s, 0.0f);
    case BlendMode::Lighten: return std::max(d, s);
    case BlendMode::Screen: return (s + d) - s * d;
    case BlendMode::ColorDodge:
    case BlendMode::ColorDodgeAlt: return color_dodge(s, d);
    case BlendMode::Add:
    case BlendMode::AddAlt: return std::min(s + d, 1.0f);
    case BlendMode::Overlay: {
      if (d <= 0.5f) return (s + s) * d;
      const float t = (d + d) - 1;
      return (s + t) - t * s;
    }
    case BlendMode::SoftLight: return soft_light(s, d);
    case BlendMode::HardLight: {
      if (s <= 0.5f) return (d + d) * s;
      const float t = (s + s) - 1;
      return (t + d) - t * d;
    }
    case BlendMode::VividLight: return vivid_light(s, d);
    case BlendMode::LinearLight: return std::min(std::max(((s + s) + d) - 1, 0.0f), 1.0f);
    case BlendMode::PinLight: return s <= 0.5f ? std::min(d, s + s) : std::max(d, (s + s) - 1);
    case BlendMode::HardMix: return s + d >= 1 ? 1.0f : 0.0f;
    case BlendMode::Difference: return std::fabs(d - s);
    case BlendMode::Exclusion: return (s + d) - (d + d) * s;
    case BlendMode::Divide: return s > 0 ? std::min(d / s, 1.0f) : 1.0f;
    default: return s;
  }
}

Color3 blend_value(BlendMode mode, Color3 s, Color3 d) {
  switch (mode) {
    case BlendMode::DarkerColor: return lum(d) <= lum(s) ? d : s;
    case BlendMode::LighterColor: return lum(s) > lum(d) ? s : d;
    case BlendMode::Hue: return set_lum(set_sat(s, sat(d)), lum(d));
    case BlendMode::Saturation: return set_lum(set_sat(d, sat(s)), lum(d));
    case BlendMode::Color: return set_lum(s, lum(d));
    case BlendMode::Luminosity: return set_lum(d, lum(s));
    default: return {separable(mode, s.r, d.r), separable(mode, s.g, d.g), separable(mode, s.b, d.b)};
  }
}

// Clamped to 0..1, scaled and rounded half up; NaN counts as 0.
uint8_t to_byte(float x) {
  const float clamped = x > 0 ? (x < 1 ? x : 1.0f) : 0.0f;
  return uint8_t(std::trunc(clamped * 255 + 0.5f));
}

bool copies_directly(BlendMode mode) {
  return mode == BlendMode::Normal || mode == BlendMode::PassThrough || mode == BlendMode::OtherCode;
}

void blend_one(uint8_t* dst, const uint8_t* src, BlendMode mode, float op, bool clip) {
  if (src[3] == 0) return;
  if (clip && dst[3] == 0) return;
  if (copies_directly(mode) && op >= 1.0f && src[3] == 255) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    if (!clip) dst[3] = 255;
    return;
  }
  const Color3 s{src[0] / 255.0f, src[1] / 255.0f, src[2] / 255.0f};
  const Color3 d{dst[0] / 255.0f, dst[1] / 255.0f, dst[2] / 255.0f};
  const float da = dst[3] / 255.0f;
  const float sa = src[3] / 255.0f * op;
  const Color3 b = da == 0 ? s : blend_value(mode, s, d);
  const float sc[3] = {s.r, s.g, s.b}, dc[3] = {d.r, d.g, d.b}, bc[3] = {b.r, b.g, b.b};
  if (clip) {
    for (int c = 0; c < 3; ++c) dst[c] = to_byte(sa * (bc[c] - dc[c]) + dc[c]);
    return;
  }
  const float ws = (1 - da) * sa, wb = da * sa, wd = (1 - sa) * da;
  const float ao = sa + wd;
  if (ao == 0) {
    dst[0] = dst[1] = dst[2] = dst[3] = 0;
    return;
  }
  for (int c = 0; c < 3; ++c) dst[c] = to_byte(((sc[c] * ws + bc[c] * wb) + dc[c] * wd) / ao);
  dst[3] = to_byte(ao);
}

}  // namespace

void blend_pixels(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode, uint32_t opacity,
                  bool clip) {
  const size_t n = std::min(destination.size() / 4, source.size() / 4);
  const float op = float(opacity) * 0.00390625f;
  for (size_t i = 0; i < n; ++i) blend_one(destination.data() + 4 * i, source.data() + 4 * i, mode, op, clip);
}

}  // namespace clip
