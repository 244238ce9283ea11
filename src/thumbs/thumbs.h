#pragma once
// Thumbnails and image metadata: the thumbnail cache folder and its
// maintenance, image thumbnails, pictures the page renders itself, the
// previews stored in documents (read through the table of formats), pictures
// of web shortcuts, and the generation metadata of pictures.
#include "base/module_setup.h"

namespace bm {

void register_thumbs(ModuleSetup& setup);

}  // namespace bm
