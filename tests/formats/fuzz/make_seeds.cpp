// Writes the seed files of the format fuzz targets: the fixtures of each
// reader, one folder per format, `make_format_seeds <folder>`.
#include <filesystem>
#include <string>
#include <vector>

#include "formats/blend_fixture.h"
#include "formats/psd_fixture.h"

namespace fs = std::filesystem;
using namespace bm::test;

namespace {

struct Seed {
  const char* format;
  const char* name;
  std::string bytes;
};

std::vector<Seed> seeds() {
  const std::string plain = make_blend(kPlainBlend, test_block(kPlainBlend, 8, 8));
  return {
      {"psd", "thumbnail.psd", psd_with_thumbnail(1, 64, 48)},
      {"psd", "large.psb", psd_with_thumbnail(2, 30000, 20000)},
      {"psd", "no-thumbnail.psd", make_psd(1, 5, 5, psd_block(1005, "a", "resolution"))},
      {"blend", "plain.blend", plain},
      {"blend", "gzip.blend", gzip_compress(plain)},
      {"blend", "zstd.blend", zstd_compress(plain)},
      {"blend", "long.blend", make_blend(kLongBlend, test_block(kLongBlend, 4, 4))},
      {"blend", "big-endian.blend", make_blend(kBigEndianBlend, test_block(kBigEndianBlend, 4, 4))},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (const Seed& seed : seeds()) {
    const fs::path folder = fs::path(argv[1]) / seed.format;
    fs::create_directories(folder);
    write_file(folder / seed.name, seed.bytes);
  }
  return 0;
}
