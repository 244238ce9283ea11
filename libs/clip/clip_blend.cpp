// Compiled with -ffp-contract=off and without fast-math: every product and
// sum is rounded to float on its own, in the order written, so renders
// agree bit for bit with any other implementation of the same order.
#include "clip/clip_blend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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

template <BlendMode M>
float separable(float s, float d) {
  if constexpr (M == BlendMode::Darken) return std::min(d, s);
  if constexpr (M == BlendMode::Multiply) return s * d;
  if constexpr (M == BlendMode::ColorBurn) return color_burn(s, d);
  if constexpr (M == BlendMode::LinearBurn) return std::max((s + d) - 1, 0.0f);
  if constexpr (M == BlendMode::Subtract) return std::max(d - s, 0.0f);
  if constexpr (M == BlendMode::Lighten) return std::max(d, s);
  if constexpr (M == BlendMode::Screen) return (s + d) - s * d;
  if constexpr (M == BlendMode::ColorDodge || M == BlendMode::ColorDodgeAlt) return color_dodge(s, d);
  if constexpr (M == BlendMode::Add || M == BlendMode::AddAlt) return std::min(s + d, 1.0f);
  if constexpr (M == BlendMode::Overlay) {
    if (d <= 0.5f) return (s + s) * d;
    const float t = (d + d) - 1;
    return (s + t) - t * s;
  }
  if constexpr (M == BlendMode::SoftLight) return soft_light(s, d);
  if constexpr (M == BlendMode::HardLight) {
    if (s <= 0.5f) return (d + d) * s;
    const float t = (s + s) - 1;
    return (t + d) - t * d;
  }
  if constexpr (M == BlendMode::VividLight) return vivid_light(s, d);
  if constexpr (M == BlendMode::LinearLight) return std::min(std::max(((s + s) + d) - 1, 0.0f), 1.0f);
  if constexpr (M == BlendMode::PinLight) return s <= 0.5f ? std::min(d, s + s) : std::max(d, (s + s) - 1);
  if constexpr (M == BlendMode::HardMix) return s + d >= 1 ? 1.0f : 0.0f;
  if constexpr (M == BlendMode::Difference) return std::fabs(d - s);
  if constexpr (M == BlendMode::Exclusion) return (s + d) - (d + d) * s;
  if constexpr (M == BlendMode::Divide) return s > 0 ? std::min(d / s, 1.0f) : 1.0f;
  return s;
}

template <BlendMode M>
Color3 blend_value(Color3 s, Color3 d) {
  if constexpr (M == BlendMode::DarkerColor) return lum(d) <= lum(s) ? d : s;
  if constexpr (M == BlendMode::LighterColor) return lum(s) > lum(d) ? s : d;
  if constexpr (M == BlendMode::Hue) return set_lum(set_sat(s, sat(d)), lum(d));
  if constexpr (M == BlendMode::Saturation) return set_lum(set_sat(d, sat(s)), lum(d));
  if constexpr (M == BlendMode::Color) return set_lum(s, lum(d));
  if constexpr (M == BlendMode::Luminosity) return set_lum(d, lum(s));
  return {separable<M>(s.r, d.r), separable<M>(s.g, d.g), separable<M>(s.b, d.b)};
}

// Clamped to 0..1, scaled and rounded half up; NaN counts as 0.
uint8_t to_byte(float x) {
  const float clamped = x > 0 ? (x < 1 ? x : 1.0f) : 0.0f;
  return uint8_t(std::trunc(clamped * 255 + 0.5f));
}

constexpr bool copies_directly(BlendMode mode) {
  return mode == BlendMode::Normal || mode == BlendMode::PassThrough || mode == BlendMode::OtherCode;
}

// byte / 255 for every byte, computed once: the same floats the division gives.
struct UnitTable {
  float value[256];
  UnitTable() {
    for (int i = 0; i < 256; ++i) value[i] = float(i) / 255.0f;
  }
};
const UnitTable kUnit;

template <BlendMode M>
void blend_one(uint8_t* dst, const uint8_t* src, float op, bool clip) {
  if (src[3] == 0) return;
  if (clip && dst[3] == 0) return;
  if (copies_directly(M) && op >= 1.0f && src[3] == 255) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    if (!clip) dst[3] = 255;
    return;
  }
  const float* unit = kUnit.value;
  const Color3 s{unit[src[0]], unit[src[1]], unit[src[2]]};
  const Color3 d{unit[dst[0]], unit[dst[1]], unit[dst[2]]};
  const float da = unit[dst[3]];
  const float sa = unit[src[3]] * op;
  const Color3 b = da == 0 ? s : blend_value<M>(s, d);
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

template <BlendMode M>
void blend_run(uint8_t* dst, const uint8_t* src, size_t n, float op, bool clip) {
  for (size_t i = 0; i < n; ++i) blend_one<M>(dst + 4 * i, src + 4 * i, op, clip);
}

using RunFunction = void (*)(uint8_t*, const uint8_t*, size_t, float, bool);

template <size_t... I>
constexpr std::array<RunFunction, sizeof...(I)> run_table(std::index_sequence<I...>) {
  return {&blend_run<BlendMode(I)>...};
}

// One loop per mode, so the mode's formula is chosen once per run.
constexpr auto kRuns = run_table(std::make_index_sequence<size_t(BlendMode::OtherCode) + 1>());

}  // namespace

void blend_pixels(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode, uint32_t opacity,
                  bool clip) {
  const size_t n = std::min(destination.size() / 4, source.size() / 4);
  const float op = float(opacity) * 0.00390625f;
  kRuns[size_t(mode)](destination.data(), source.data(), n, op, clip);
}

}  // namespace clip
