// Writes the seed files of the format fuzz targets: the fixtures of each
// reader, one folder per format, `make_format_seeds <folder>`.
#include <filesystem>
#include <string>
#include <vector>

#include "formats/blend_fixture.h"
#include "formats/psd_fixture.h"
#include "thumbs/image_fixtures.h"

namespace fs = std::filesystem;
using namespace bm::test;

namespace {

// Builds small files in memory for the BMP, PSD and .blend readers and writes them out as a
// starting corpus. bmp_seeds and seeds return lists of Seed; main joins them and writes bytes to
// <folder>/<format>/<name>, so two seeds sharing both format and name would overwrite one another.
struct Seed {
  const char* format;
  const char* name;
  std::string bytes;
};

// An icon directory of one entry holding `image` (a DIB without its file header, or a PNG).
std::string icon_of(const std::string& image, uint8_t side) {
  // The length 6 is given because the literal holds NUL bytes, which would otherwise end the
  // string at once. The fields are a reserved zero, type 1 for an icon, and a count of one entry.
  std::string out("\0\0\1\0\1\0", 6);
  out += char(side), out += char(side), out += std::string(2, '\0');
  put_le16(out, 1), put_le16(out, 32);
  // The image starts at offset 22: 6 bytes of directory header plus one entry of 16 bytes.
  put_le32(out, uint32_t(image.size())), put_le32(out, 22);
  return out + image;
}

// Rows in these files are padded to four bytes. A row of 4 pixels at 24 bits is 12 bytes and needs
// no padding, while 8 pixels at 1 bit take one byte padded to four, hence 8 bytes for two rows.
std::vector<Seed> bmp_seeds() {
  const std::string rgb(4 * 4 * 3, '\x7f');
  const std::string palette("\0\0\0\0\xff\xff\xff\0", 8);
  const std::string rle8("\x04\x01\x00\x00\x04\x00\x00\x02\x01\x01\x00\x01", 12);
  const std::string rle4("\x04\x12\x00\x00\x00\x03\x12\x30\x00\x01", 10);
  Dib top_down{4, -4, 24, 0, "", rgb};
  Dib bitfields{4, 4, 32, 3, "", std::string(4 * 4 * 4, '\x40'), 124, {0xff0000, 0xff00, 0xff, 0xff000000}};
  Dib os2{4, 4, 24, 0, "", rgb, 12};
  // An icon's DIB declares twice its height: 8 here for 4 rows of colour, followed by 4 mask rows
  // of 4 bytes.
  Dib icon{4, 8, 32, 0, "", std::string(4 * 4 * 4, '\x20') + std::string(4 * 4, '\0')};
  return {
      {"bmp", "rgb24.bmp", make_bmp({4, 4, 24, 0, "", rgb})},
      {"bmp", "top-down.bmp", make_bmp(top_down)},
      {"bmp", "palette1.bmp", make_bmp({8, 2, 1, 0, palette, std::string(8, '\x55')})},
      {"bmp", "rle8.bmp", make_bmp({4, 2, 8, 1, palette, rle8})},
      {"bmp", "rle4.bmp", make_bmp({4, 2, 4, 2, palette, rle4})},
      {"bmp", "bitfields-v5.bmp", make_bmp(bitfields)},
      {"bmp", "os2.bmp", make_bmp(os2)},
      {"bmp", "dib.ico", icon_of(dib_bytes(icon), 4)},
      {"bmp", "png.ico", icon_of(make_png({2, 2, 8, 2, std::string(12, '\x10')}), 2)},
  };
}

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
  auto all = seeds();
  for (Seed& seed : bmp_seeds()) all.push_back(std::move(seed));
  for (const Seed& seed : all) {
    const fs::path folder = fs::path(argv[1]) / seed.format;
    fs::create_directories(folder);
    write_file(folder / seed.name, seed.bytes);
  }
  return 0;
}
