#include "models/models.h"

#include "models/models_blender.h"

namespace bm {

void register_models(ModuleSetup& setup) { register_blender_commands(setup); }

}  // namespace bm
