#include "models/models.h"

#include "models/models_skp.h"

namespace bm {

void register_models(ModuleSetup& setup) {
  setup.add("skp_mesh", [](CommandContext&, const Args& args) { return skp_mesh(args.path("path")); });
}

}  // namespace bm
