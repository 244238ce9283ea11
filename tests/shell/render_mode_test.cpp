#include "shell/render_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bm {
namespace {

namespace fs = std::filesystem;

TEST(RenderMode, ARenderNodeMeansAGraphicsProcessor) {
  const fs::path dir = fs::path(testing::TempDir()) / "render_mode_dri";
  fs::remove_all(dir);
  EXPECT_FALSE(has_render_node(dir.string()));  // no such folder
  fs::create_directories(dir);
  EXPECT_FALSE(has_render_node(dir.string()));
  std::ofstream(dir / "card0").put('x');  // a display node without a render node
  EXPECT_FALSE(has_render_node(dir.string()));
  std::ofstream(dir / "renderD128").put('x');
  EXPECT_TRUE(has_render_node(dir.string()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bm
