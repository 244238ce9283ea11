// The Blender commands: the page asks whether a usable Blender exists before
// it offers the 3D view of a Blender file, then asks for the export.
#include "base/reply_of.h"
#include "models/models_blender.h"
#include "models/models_blender_locate.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

void register_blender_commands(ModuleSetup& setup) {
  setup.add("blender_found", [](CommandContext&, const Args& args) {
    return Reply::ok(find_blender(args.str("blender")).has_value());
  });
  setup.add("blend_glb", [](CommandContext&, const Args& args) {
    auto dir = thumb_cache_dir();
    if (!dir) return Reply::fail(dir.message());
    BlendExport request;
    request.cache_dir = dir.value();
    request.path_text = args.str("path");
    request.source = args.path("path");
    request.blender = args.str("blender");
    return reply_of(export_blend_glb(request));
  });
}

}  // namespace bm
