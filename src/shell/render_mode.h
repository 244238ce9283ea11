#pragma once
// How the web views draw. Without a graphics processor, WebKit's accelerated
// compositing runs on a software GL (llvmpipe), which compiles its shaders
// and composites every frame on the processor and keeps its frame buffers
// in memory (a window showing 100,000 entries peaked 160 MB higher). On such
// machines the views draw without it.
#include "base/render_node.h"

namespace bm {

// Whether the web views may composite with the graphics processor (decided once).
bool composite_with_gpu();

}  // namespace bm
