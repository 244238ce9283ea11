#include "models/models.h"

#include "base/render_node.h"

#include "models/models_blender.h"
#include "models/models_skp.h"

namespace bm {

void register_models(ModuleSetup& setup) {
  // Whether WebGL in the window can run on a graphics processor; without
  // one the model view takes the light that is cheap on the processor.
  setup.add("gpu_present", [](CommandContext&, const Args&) { return Reply::ok(gpu_render_node()); });
  setup.add("skp_mesh", [](CommandContext&, const Args& args) { return skp_mesh(args.path("path")); });
  register_blender_commands(setup);
}

}  // namespace bm
