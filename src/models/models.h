#pragma once
// 3D model files: the triangle mesh of SketchUp models and Blender files
// exported to glTF binary, for the 3D view.
#include "base/module_setup.h"

namespace bm {

void register_models(ModuleSetup& setup);

}  // namespace bm
