// libFuzzer target: every stored-value decoder and the QString reader over
// the same arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pur_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view v(reinterpret_cast<const char*>(data), size);
  (void)purefile::decode_rectf(v);
  (void)purefile::decode_sizef(v);
  (void)purefile::decode_transform(v);
  (void)purefile::decode_painter_path(v);
  (void)purefile::decode_strokes(v);
  (void)purefile::probe_big_rational(v);
  purefile::QdsCursor c(v);
  while (c.read_qstring()) {
  }
  return 0;
}
