/*
 * Decodes base64 text and brings image bytes into the format a file name asks for.
 * encode_for_extension picks the target from the extension and compares it with the kind found in
 * the signature table. It decodes and encodes again only when the two differ; bytes that already
 * fit, or that no signature recognises, pass through unchanged.
 */
#include "convert/convert_encode.h"

#include <array>
#include <cstdint>

#include "base/base64.h"
#include "base/folder_chain.h"
#include "base/text_case.h"
#include "convert/convert_image.h"
#include "imaging/decode.h"
#include "imaging/encode.h"

namespace bm {
namespace {

enum class Kind { Png, Jpeg, Gif, WebP, Tiff, Dds, Bmp, Ico, Hdr, Avif, Exr, Qoi, Pnm, Farbfeld };

// One leading byte pattern of a format. An empty mask means that every byte is compared as it
// stands.
struct Signature {
  Kind kind;
  std::string_view bytes;
  std::string_view mask;  // ANDed with the input first; past its end bytes compare in full
};

using namespace std::string_view_literals;

// In the order a match is looked for: the first row that matches wins.
constexpr std::array kSignatures{
    Signature{Kind::Png, "\x89PNG\r\n\x1a\n"sv, ""sv},
    Signature{Kind::Jpeg, "\xff\xd8\xff"sv, ""sv},
    Signature{Kind::Gif, "GIF89a"sv, ""sv},
    Signature{Kind::Gif, "GIF87a"sv, ""sv},
    Signature{Kind::WebP, "RIFF\0\0\0\0WEBP"sv, "\xff\xff\xff\xff\0\0\0\0"sv},
    Signature{Kind::Tiff, "MM\0*"sv, ""sv},
    Signature{Kind::Tiff, "II*\0"sv, ""sv},
    Signature{Kind::Dds, "DDS "sv, ""sv},
    Signature{Kind::Bmp, "BM"sv, ""sv},
    Signature{Kind::Ico, "\0\0\1\0"sv, ""sv},
    Signature{Kind::Hdr, "#?RADIANCE"sv, ""sv},
    Signature{Kind::Avif, "\0\0\0\0ftypavif"sv, "\xff\xff\0\0"sv},
    Signature{Kind::Exr, "\x76\x2f\x31\x01"sv, ""sv},
    Signature{Kind::Qoi, "qoif"sv, ""sv},
    Signature{Kind::Pnm, "P1"sv, ""sv},
    Signature{Kind::Pnm, "P2"sv, ""sv},
    Signature{Kind::Pnm, "P3"sv, ""sv},
    Signature{Kind::Pnm, "P4"sv, ""sv},
    Signature{Kind::Pnm, "P5"sv, ""sv},
    Signature{Kind::Pnm, "P6"sv, ""sv},
    Signature{Kind::Pnm, "P7"sv, ""sv},
    Signature{Kind::Farbfeld, "farbfeld"sv, ""sv},
};

// Input shorter than the pattern never matches. For WebP the mask clears bytes 4 to 7, the RIFF
// length, so any length equals the zeros in the row, while "RIFF" and "WEBP" must match exactly.
bool matches(const Signature& row, std::string_view bytes) {
  if (bytes.size() < row.bytes.size()) return false;
  for (size_t i = 0; i < row.bytes.size(); ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (i < row.mask.size()) b &= uint8_t(row.mask[i]);
    if (b != uint8_t(row.bytes[i])) return false;
  }
  return true;
}

std::optional<Kind> recognise(std::string_view bytes) {
  for (const auto& row : kSignatures) {
    if (matches(row, bytes)) return row.kind;
  }
  return std::nullopt;
}

bool in_base64_alphabet(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

// Returns nothing when a character is neither in the alphabet nor skipped. Padding is rebuilt from
// the length, so text without its "=" decodes too: "TWE" becomes "TWE=" and gives "Ma".
std::optional<std::string> decode_base64(std::string_view text) {
  // Only the alphabet counts: "=" and blanks are dropped wherever they
  // stand, bits short of a whole byte at the end are dropped too.
  std::string clean;
  clean.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (!in_base64_alphabet(c)) return std::nullopt;
    clean.push_back(char(c));
  }
  // One character over a multiple of four carries only 6 bits, less than a byte: "TWFuT" is cut to
  // "TWFu" and gives "Man".
  if (clean.size() % 4 == 1) clean.pop_back();
  while (clean.size() % 4 != 0) clean.push_back('=');
  return base64_decode(clean);
}

// Gives the part after the last dot in its original case: "a.tar.gz" gives "gz". ".profile" has no
// extension, while "a." has an empty one, which is a value and not nullopt.
std::optional<std::string> file_extension(std::string_view path) {
  path = without_trailing_steps(path);
  const std::string_view name = path.substr(path.rfind('/') + 1);
  if (name.empty() || name == "..") return std::nullopt;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return std::string(name.substr(dot + 1));
}

Result<std::string> encode_for_extension(std::string bytes, std::string_view path) {
  const auto extension = file_extension(path);
  if (!extension) return bytes;
  const std::string lower = lower_ascii(*extension);
  Kind target;
  if (lower == "jpg" || lower == "jpeg") target = Kind::Jpeg;
  else if (lower == "png") target = Kind::Png;
  else if (lower == "webp") target = Kind::WebP;
  else return bytes;
  const auto kind = recognise(bytes);
  // Unrecognised bytes are kept under any name, so text saved as ".png" is written as it is
  // instead of failing.
  if (!kind || *kind == target) return bytes;

  // The table above only names a kind; this second look picks the decoder. A kind the table knows
  // but sniff_format does not ends in the error below.
  const auto format = imaging::sniff_format(bytes);
  if (!format) return Error::msg("이미지 디코드 실패: unsupported image format");
  auto decoded = imaging::decode(*format, bytes);
  if (!decoded) return Error::msg("이미지 디코드 실패: " + decoded.error());
  const imaging::Image& image = decoded.value().image;
  // JPEG has no transparency, so the picture is laid on white first; PNG and WebP take it as
  // decoded.
  imaging::Outcome<std::string> encoded =
      target == Kind::Jpeg ? imaging::encode_jpeg(flatten_on_white(image), 75)
      : target == Kind::Png ? imaging::encode_png_compact(image)
                            : imaging::encode_webp(image, 100, true);
  if (!encoded) return Error::msg(encoded.error());
  return std::move(encoded.value());
}

}  // namespace bm
