// libFuzzer target: the .blend reader of the table of formats.
#include "blend/blend.h"
#include "fuzz_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_format(formats::register_blend, data, size);
}
