#pragma once
// Media conversion: saving pictures the page made, single images in another
// format, ffmpeg's location and download, and video conversion.
#include "base/module_setup.h"

namespace bm {

void register_convert(ModuleSetup& setup);

}  // namespace bm
