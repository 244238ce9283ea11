#pragma once
// The pictures the image layer decodes, as formats of the family "image":
// PNG, JPEG, GIF, WebP, BMP and ICO.
#include "formats/format_table.h"

namespace formats {

void register_images(FormatTable& table);

}  // namespace formats
