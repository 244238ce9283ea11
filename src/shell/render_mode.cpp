/*
 * Passes on the answer of gpu_render_node without a test of its own.
 */
#include "shell/render_mode.h"

namespace bm {

bool composite_with_gpu() { return gpu_render_node(); }

}  // namespace bm
