#pragma once
// SketchUp models in the table of formats: the preview picture they carry.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/format_table.h"

namespace formats {

// "skp" in the family "skp": .skp files of both formats (each begins with
// the FF FE FF marker of its first header string).
void register_skp(FormatTable& table);

// The largest SketchUp file read (the preview and the 3D view read it whole).
inline constexpr uint64_t kMaxSkpFileBytes = 1ull << 30;

}  // namespace formats
