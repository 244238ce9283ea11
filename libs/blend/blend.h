#pragma once
// Blender's .blend files: the preview kept in the "TEST" block, read without
// Blender from plain, gzip or Zstandard files, block by block.
#include <string>
#include <string_view>

#include "formats/format_table.h"

namespace blend {

// "BLENDER", or the gzip or Zstandard magic that compressed files start with.
bool sniff(std::string_view head);

// The preview as 8-bit RGBA, top row first; none when the file keeps no
// usable preview; failures: "not a .blend", "bad block length", a read or
// decompression error.
formats::PreviewOutcome read_preview(const std::string& path);

}  // namespace blend

namespace formats {

// "blend" in the family "blend": .blend.
void register_blend(FormatTable& table);

}  // namespace formats
