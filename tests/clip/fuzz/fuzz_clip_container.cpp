// A whole document from the fuzzer's bytes: the container walk, the
// database, the canvas, the preview row and a render.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clip/clip_preview.h"
#include "clip/clip_render.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = clip::open_clip(std::string_view(reinterpret_cast<const char*>(data), size), fuzz_limits());
  if (!file) return 0;
  (void)clip::read_canvas(*file);
  (void)clip::read_preview(*file);
  auto image = clip::render_clip(*file);
  if (image) (void)clip::downscale_half(*image);
  return 0;
}
