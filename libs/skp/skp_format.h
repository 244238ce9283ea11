#pragma once
// SketchUp models in the table of formats: the preview picture they carry.
#include <string>
#include <string_view>

#include "formats/format_table.h"

namespace formats {

// "skp" in the family "skp": .skp files of both formats (each begins with
// the FF FE FF marker of its first header string).
void register_skp(FormatTable& table);

}  // namespace formats
