// Blending dispatches once per run on the mode and on the processor: the
// loops are built for plain x86-64 and again for AVX2, which runs eight
// pixels' floats at once with the same results.
#define CLIP_BLEND_ISA baseline
#include "clip/clip_blend_runs.inc"

namespace clip {

#ifdef CLIP_BLEND_AVX2
namespace avx2 {
void blend_run(BlendMode mode, uint8_t* destination, const uint8_t* source, size_t pixels, float op, bool clip);
}
#endif

void blend_pixels(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode, uint32_t opacity,
                  bool clip) {
  const size_t n = std::min(destination.size() / 4, source.size() / 4);
  const float op = float(opacity) * 0.00390625f;
#ifdef CLIP_BLEND_AVX2
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) return avx2::blend_run(mode, destination.data(), source.data(), n, op, clip);
#endif
  baseline::blend_run(mode, destination.data(), source.data(), n, op, clip);
}

}  // namespace clip
