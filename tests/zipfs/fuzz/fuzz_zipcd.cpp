// libFuzzer target: the central-directory reader and everything a listing
// does with its records, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zipcd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zipcd::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  auto directory = zipcd::read_directory(source);
  if (!directory.ok()) return 0;
  // Listings read the local headers through a small window of the bytes.
  zipcd::WindowedSource windowed(source, 64);
  for (const auto& entry : directory.value->entries) {
    (void)zipcd::read_local_header(windowed, entry);
    auto local = zipcd::read_local_header(source, entry);
    if (local.ok()) (void)zipcd::data_descriptor_length(source, entry, *local.value);
    (void)zipcd::archive_path(entry.name);
    (void)zipcd::dos_to_unix_ms(entry.dos_date, entry.dos_time);
    (void)zipcd::strip_extra(entry.extra, zipcd::kExtraUnicodePath);
    (void)entry.is_folder();
    (void)entry.is_symlink();
  }
  return 0;
}
