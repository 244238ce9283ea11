// libFuzzer target: the reader of older SketchUp archives over arbitrary
// bytes, twice: the object stream read from the first byte as a pass reads
// it from an anchor, and the whole parse with its probes and assembly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skp/skp_legacy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const uint32_t major = size == 0 ? 8 : data[0] % 24;
  skp::legacy::LegacyReader reader(bytes, size == 0 ? 0 : 1, 1u << 20, major);
  for (int i = 0; i < 64; ++i) {
    if (!reader.read_object_ref(i % 2 ? "CLayer" : nullptr)) break;
  }
  (void)reader.read_object_list(1u << 20, major % 2 == 0);
  (void)skp::legacy::parse(bytes);
  return 0;
}
