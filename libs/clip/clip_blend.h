#pragma once
// The one pixel operation of the renderer: a run of RGBA8 source pixels
// blended onto a run of destination pixels in place, in 32-bit floating
// point, under a blend mode, an opacity of 0..256 and the clip flag.
#include <cstdint>
#include <span>

#include "clip/clip_layers.h"

namespace clip {

// Blends min(destination, source) pixels; allocates nothing.
void blend_pixels(std::span<uint8_t> destination, std::span<const uint8_t> source, BlendMode mode, uint32_t opacity,
                  bool clip);

}  // namespace clip
