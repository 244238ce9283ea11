#pragma once
// Resampling of 8- and 16-bit pictures of any pixel format; the format is
// kept.
#include <cstdint>

#include "image.h"

namespace imaging {

// Box (area-averaging) thumbnail scaling: a target pixel is the mean of the
// source pixels whose left and top edges fall inside its footprint; along an
// axis that is enlarged, the two neighbouring source pixels are blended
// linearly by the fractional position. Sizes below 1 count as 1.
Image resize_box(const Image& image, uint32_t width, uint32_t height);

// Lanczos filter of radius 3, separable, widened by the scale when reducing.
Image resize_lanczos3(const Image& image, uint32_t width, uint32_t height);

// The size that fits `width` × `height` into `bound` × `bound`, keeping the
// aspect: factor min(bound/width, bound/height) (also above 1), each side
// rounded half away from zero and at least 1.
void fit_within(uint32_t width, uint32_t height, uint32_t bound, uint32_t& out_w, uint32_t& out_h);

}  // namespace imaging
