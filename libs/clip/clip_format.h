#pragma once
// CLIP STUDIO documents in the table of formats: the preview they keep and
// the canvas size, without rendering a layer.
#include "formats/format_table.h"

namespace formats {

// "clip" in the family "paint": .clip files, or files that begin "CSFCHUNK".
void register_clip(FormatTable& table);

}  // namespace formats
