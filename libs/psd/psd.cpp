/*
 * Reads the fixed header of a picture document and cuts the ready-made JPEG out of its image
 * resources, without decoding any picture. Both readers start with read_header; read_preview then
 * moves on through the same stream by position, so the header, colour-mode and resource steps must
 * keep their order. find_thumbnail works only on bytes already in memory. register_psd ties the
 * stream readers to paths through from_file and adds them to the format table.
 */
#include "psd/psd.h"

#include <ext/stdio_filebuf.h>

#include <istream>
#include <string>

#include "regfile/regular_file.h"

namespace psd {

namespace {

using formats::Metadata;
using formats::MetadataOutcome;
using formats::Preview;
using formats::PreviewOutcome;

// A longer resources section is treated as holding no thumbnail and is not loaded.
constexpr uint32_t kMaxResourcesBytes = 32u << 20;
constexpr size_t kHeaderBytes = 26;

// The step through uint8_t keeps bytes from 0x80 up from sign-extending where char is signed.
// Callers check beforehand that at + 3 lies inside `b`.
uint32_t be32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}
uint16_t be16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

// The bytes left in the stream from where it stands; none when unknown.
uint64_t bytes_left(std::istream& in) {
  const auto here = in.tellg();
  if (here < 0 || !in.seekg(0, std::ios::end)) return 0;
  const auto end = in.tellg();
  in.seekg(here);
  // A seek may have landed past the end; that counts as nothing left instead of wrapping to a huge
  // number.
  return end > here ? uint64_t(end - here) : 0;
}

// A count the stream cannot have is refused before anything is allocated.
bool read_exact(std::istream& in, std::string& out, size_t count) {
  if (count > bytes_left(in)) {
    in.setstate(std::ios::failbit);
    return false;
  }
  out.assign(count, '\0');
  return bool(in.read(out.data(), std::streamsize(count)));
}

MetadataOutcome read_header(std::istream& in) {
  std::string header;
  // sniff looks at six bytes only; the fixed offsets below rely on all 26 having been read.
  if (!read_exact(in, header, kHeaderBytes) || !sniff(header)) return MetadataOutcome::failure("not a PSD document");
  Metadata metadata;
  metadata.height = be32(header, 14);
  metadata.width = be32(header, 18);
  metadata.fields = {{"version", be16(header, 4) == 2 ? "PSB" : "PSD"},
                     {"channels", std::to_string(be16(header, 12))},
                     {"depth", std::to_string(be16(header, 22))},
                     {"colour mode", std::to_string(be16(header, 24))}};
  return metadata;
}

PreviewOutcome cut_short() { return PreviewOutcome::failure("the document ends early"); }

}  // namespace

bool sniff(std::string_view head) {
  if (head.size() < 6 || head.substr(0, 4) != "8BPS") return false;
  const uint16_t version = be16(head, 4);
  return version == 1 || version == 2;
}

std::optional<std::string_view> find_thumbnail(std::string_view b) {
  const size_t n = b.size();
  if (n < 8) return std::nullopt;
  size_t p = 0;
  for (;;) {
    if (b.substr(p, 4) != "8BIM") return std::nullopt;
    if (p + 6 >= n) return std::nullopt;
    const size_t k = uint8_t(b[p + 6]);
    // The name is a length byte and k characters, padded to an even total: k = 0 takes 2 bytes, k
    // = 3 takes 4, k = 4 takes 6. The data size follows at s.
    const size_t s = p + 6 + ((k + 1 + 1) & ~size_t(1));
    const size_t d = s + 4;
    if (d > n) return std::nullopt;
    const uint64_t size = be32(b, s);
    const uint64_t e = d + size;
    if (e > n) return std::nullopt;
    // The size test comes first so that the format at d can be read and at least one byte follows
    // the 28 skipped. A 1036 resource of another format is passed over, but one whose data lacks
    // the JPEG start FF D8 ends the search.
    if (be16(b, p + 4) == 1036 && size > 28 && be32(b, d) == 1) {
      const std::string_view jpeg = b.substr(d + 28, size_t(e - d - 28));
      if (jpeg.size() < 2 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != 0xD8) return std::nullopt;
      return jpeg;
    }
    // Data of odd size is followed by one padding byte: size 5 puts the next block 6 bytes after
    // d.
    p = size_t(e + size % 2);
    if (p + 8 > n) return std::nullopt;
  }
}

MetadataOutcome read_metadata(std::istream& in) { return read_header(in); }

// Only the header, the colour-mode length and the resources are read.
PreviewOutcome read_preview(std::istream& in) {
  auto header = read_header(in);
  if (!header) return PreviewOutcome::failure(header.error());
  std::string length;
  if (!read_exact(in, length, 4)) return cut_short();
  // Seeking beyond the end of a file can succeed; the next read_exact then finds no bytes left and
  // reports the early end.
  if (!in.seekg(std::streamoff(be32(length, 0)), std::ios::cur)) return cut_short();
  if (!read_exact(in, length, 4)) return cut_short();
  const uint32_t size = be32(length, 0);
  // An empty optional is a success without a preview, unlike the failures above.
  if (size == 0 || size > kMaxResourcesBytes) return std::optional<Preview>();
  std::string resources;
  if (!read_exact(in, resources, size)) return cut_short();
  auto jpeg = find_thumbnail(resources);
  if (!jpeg) return std::optional<Preview>();
  Preview preview;
  // `jpeg` is a view into `resources`, which dies on return, so the bytes are copied.
  preview.stored = std::string(*jpeg);
  preview.about = std::move(header.value());
  return std::optional<Preview>(std::move(preview));
}

}  // namespace psd

namespace formats {

namespace {

template <class Outcome>
Outcome from_file(const std::string& path, Outcome (*read)(std::istream&)) {
  regfile::OpenFile file = regfile::open_regular_file(path);
  if (file.fd < 0) return Outcome::failure("cannot open the document");
  __gnu_cxx::stdio_filebuf<char> buffer(file.fd, std::ios::in | std::ios::binary);  // closes the descriptor
  std::istream in(&buffer);
  return read(in);
}

}  // namespace

void register_psd(FormatTable& table) {
  Format format;
  format.name = "psd";
  format.family = "paint";
  format.extensions = {"psd", "psb"};
  format.sniff = psd::sniff;
  format.preview = [](const std::string& path, const PreviewOptions&) { return from_file(path, psd::read_preview); };
  format.metadata = [](const std::string& path) { return from_file(path, psd::read_metadata); };
  table.add(std::move(format));
}

}  // namespace formats
