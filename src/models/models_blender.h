#pragma once
// `blend_glb`: a Blender file exported to glTF binary by the Blender
// program, kept in the thumbnail cache so that an unchanged file is exported
// once; `blender_found`.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/module_setup.h"
#include "base/result.h"

namespace bm {

struct BlendExport {
  std::filesystem::path cache_dir;
  std::string path_text;  // the source path as the page gave it (the cache key's)
  std::filesystem::path source;
  std::string blender;  // the configured Blender path, possibly empty
  // A run past this is stopped and answered.
  std::chrono::milliseconds timeout = std::chrono::seconds(180);
};

// The finished GLB's path as page text; an error with the user's message,
// or the code and text "BLENDER_NOT_FOUND" when no usable Blender exists.
// Exports run one at a time in the whole process; a request that waited for
// one finds its result in the cache.
Result<std::string> export_blend_glb(const BlendExport& request);

// The source as Blender is given it: a relative path starts with "./", so
// that no name (one starting with '-', say) can be read as an option.
std::filesystem::path blender_source_argument(const std::filesystem::path& source);

// The folders of the system's own programs, which come first on Blender's
// search path.
inline constexpr std::string_view kSystemProgramFolders[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin"};

// Blender's environment: ours without any PYTHON* variable (PYTHONHOME or
// PYTHONPATH would hand its embedded Python another installation's modules)
// and with the system's program folders ahead of the rest of our search
// path, where a version manager's shims would otherwise answer first.
std::vector<std::string> blender_environment();

// The script Blender runs: export the visible objects, modifiers applied,
// to the path after "--".
extern const char kBlendExportScript[];

// Enters `blender_found` and `blend_glb`.
void register_blender_commands(ModuleSetup& setup);

}  // namespace bm
