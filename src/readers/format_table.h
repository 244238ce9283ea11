#pragma once
// The formats the application reads pictures from: the thumbnail commands
// and the picture conversion ask here. A reader joins with one line in
// format_table(): its own `register_<format>`.
#include "formats/format_table.h"

namespace bm {

const formats::FormatTable& format_table();

}  // namespace bm
