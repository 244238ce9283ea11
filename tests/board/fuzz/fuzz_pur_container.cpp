// libFuzzer target: a whole board over arbitrary bytes, the prelude, the
// database header and the seven queries with every value they decode.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pur_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A small bound on the padded database keeps a header's page count from
  // asking the sanitizer for gigabytes.
  constexpr uint64_t kFuzzDatabaseBytes = 16u << 20;
  auto doc = purefile::read_pur(std::string_view(reinterpret_cast<const char*>(data), size), kFuzzDatabaseBytes);
  if (auto* d = std::get_if<purefile::PurDocument>(&doc)) {
    for (const auto& item : d->items) {
      if (auto* image = std::get_if<purefile::PurImageItem>(&item.kind); image && image->image) {
        (void)purefile::image_mime(image->image->format);
        if (image->image->source) (void)purefile::is_image_path(*image->image->source);
      }
    }
  }
  return 0;
}
