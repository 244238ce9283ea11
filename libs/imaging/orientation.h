#pragma once
// The Exif orientation of JPEG files and turning a picture upright.
#include <cstdint>
#include <string>
#include <string_view>

#include "image.h"

namespace imaging {

// The Orientation (1–8) of an APP1 payload beginning "Exif\0\0", read from
// the first image directory in the block's own byte order; 1 when absent,
// out of range or malformed.
int exif_orientation(std::string_view app1_payload);

// The orientation of a JPEG file from its first APP1 segment only (an XMP
// packet there means 1); reads only the head of the file and never fails.
int read_jpeg_orientation(const std::string& path);

// The picture turned by the Exif orientation: 2 mirrors, 3 turns 180°,
// 4 flips, 5 turns clockwise then mirrors, 6 turns clockwise, 7 turns
// counter-clockwise then mirrors, 8 turns counter-clockwise.
Image apply_orientation(const Image& image, int orientation);

// True for the orientations that exchange width and height (5–8).
inline bool orientation_swaps_sides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace imaging
