/*
 * Builds the table of picture formats on the first call by passing it to each reader's
 * registration in turn; later calls return that same table.
 */
#include "readers/format_table.h"

#include "blend/blend.h"
#include "clip/clip_format.h"
#include "formats/images.h"
#include "psd/psd.h"
#include "skp/skp_format.h"

namespace bm {

const formats::FormatTable& format_table() {
  static const formats::FormatTable table = [] {
    formats::FormatTable formats;
    formats::register_images(formats);
    formats::register_psd(formats);
    formats::register_clip(formats);
    formats::register_blend(formats);
    formats::register_skp(formats);
    return formats;
  }();
  return table;
}

}  // namespace bm
