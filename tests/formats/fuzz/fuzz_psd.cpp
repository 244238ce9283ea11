// libFuzzer target: the PSD reader of the table of formats.
#include "fuzz_format.h"
#include "psd/psd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_format(formats::register_psd, data, size);
}
