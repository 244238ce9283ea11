#include "models/models.h"

#include "models/models_blender.h"
#include "models/models_skp.h"

namespace bm {

void register_models(ModuleSetup& setup) {
  setup.add("skp_mesh", [](CommandContext&, const Args& args) { return skp_mesh(args.path("path")); });
  register_blender_commands(setup);
}

}  // namespace bm
