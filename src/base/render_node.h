#pragma once
// Whether this machine has a graphics processor the web views can draw with:
// a render node ("renderD…") under the DRI folder. Without one, WebGL and
// WebKit's compositing run on a software GL on the processor.
#include <string>

namespace bm {

// Whether `dri_dir` holds a render node.
bool has_render_node(const std::string& dri_dir);

// Whether /dev/dri holds a render node (looked up once).
bool gpu_render_node();

}  // namespace bm
