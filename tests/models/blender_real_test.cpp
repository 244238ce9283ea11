// The export with the real Blender of the system: a file that Blender makes
// here exports to a GLB that parses, a second request is a cache hit, and a
// script stored in the file never runs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/temp_env.h"
#include "base/json.h"
#include "base/path_codec.h"
#include "base/run_program.h"
#include "models/models_blender.h"
#include "models/models_blender_locate.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The default scene (one cube) saved with a text block that Blender would
// run on opening the file if scripts stored in files were allowed.
void make_blend_file(const fs::path& blender, const fs::path& file, const fs::path& marker) {
  std::string script =
      "import bpy\n"
      "t = bpy.data.texts.new('startup.py')\n"
      "t.write(\"open(r'''" + marker.string() + "''', 'w').write('ran')\\n\")\n"
      "t.use_module = True\n"
      "bpy.ops.wm.save_as_mainfile(filepath=r'''" + file.string() + "''')\n";
  ProgramOptions options;
  options.timeout = 120s;
  auto made = run_program(blender.string(), {"-b", "--factory-startup", "--python-expr", script}, options);
  ASSERT_TRUE(made.ok()) << made.message();
  ASSERT_TRUE(made.value().succeeded()) << made.value().err;
  ASSERT_TRUE(fs::is_regular_file(file)) << made.value().out;
}

TEST(BlenderReal, ExportsAFileItMadeToAGlbWithOneMeshAndRunsNoStoredScript) {
  auto blender = find_blender("");
  ASSERT_TRUE(blender) << "Debian's blender is installed by scripts/setup.sh";
  test::TempDir dir;
  fs::path source = dir.path() / "cube.blend";
  fs::path marker = dir.path() / "marker";
  make_blend_file(*blender, source, marker);

  BlendExport request;
  request.cache_dir = dir.path() / "cache";
  fs::create_directories(request.cache_dir);
  request.path_text = source.string();
  request.source = source;
  auto exported = export_blend_glb(request);
  ASSERT_TRUE(exported.ok()) << exported.message();
  EXPECT_FALSE(fs::exists(marker)) << "the script stored in the file ran";

  std::string glb = read_all(decode_path(exported.value()));
  ASSERT_GE(glb.size(), 20u);
  EXPECT_EQ(glb.substr(0, 4), "glTF");
  EXPECT_EQ(le32(glb, 4), 2u);
  EXPECT_EQ(le32(glb, 8), glb.size());
  uint32_t json_length = le32(glb, 12);
  EXPECT_EQ(glb.substr(16, 4), "JSON");
  ASSERT_LE(20 + json_length, glb.size());
  Json gltf = Json::parse(glb.substr(20, json_length));
  ASSERT_TRUE(gltf.contains("meshes"));
  EXPECT_EQ(gltf["meshes"].size(), 1u);

  request.blender = (dir.path() / "no-blender-here").string();
  auto again = export_blend_glb(request);
  ASSERT_TRUE(again.ok()) << again.message();
  EXPECT_EQ(again.value(), exported.value());
}

}  // namespace
}  // namespace bm
