// libFuzzer target: our BMP and ICO decoders over arbitrary bytes, with a
// small pixel budget so that a declared size is refused, not allocated.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imaging/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  imaging::DecodeOptions options;
  options.max_bytes = 64u << 20;
  (void)imaging::decode_bmp(bytes, options);
  (void)imaging::decode_ico(bytes, options);
  return 0;
}
