#pragma once
// PSD and PSB documents written byte by byte: a header, colour-mode data,
// image resources and a stand-in for the layers.
#include <cstdint>
#include <string>

#include "thumbs/image_fixtures.h"

namespace bm::test {

inline std::string psd_block(uint16_t id, const std::string& name, const std::string& data) {
  std::string b = "8BIM";
  put_be16(b, id);
  b += char(name.size());
  b += name;
  if ((name.size() + 1) % 2) b += '\0';
  put_be32(b, uint32_t(data.size()));
  b += data;
  if (data.size() % 2) b += '\0';
  return b;
}

// The thumbnail resource (id 1036): format, 24 bytes of sizes, the JPEG.
inline std::string thumbnail_resource(uint32_t format, const std::string& jpeg) {
  std::string d;
  put_be32(d, format);
  d += std::string(24, '\0');
  return d + jpeg;
}

inline std::string make_psd(uint16_t version, uint32_t width, uint32_t height, const std::string& resources) {
  std::string f = "8BPS";
  put_be16(f, version);
  f += std::string(6, '\0');
  put_be16(f, 3);
  put_be32(f, height);
  put_be32(f, width);
  put_be16(f, 8);
  put_be16(f, 3);
  put_be32(f, 3);
  f += "abc";  // colour mode data, skipped
  put_be32(f, uint32_t(resources.size()));
  f += resources;
  return f + "layer and image data";
}

// A document of width x height with a JPEG thumbnail of 16 x 12.
inline std::string psd_with_thumbnail(uint16_t version, uint32_t width, uint32_t height) {
  return make_psd(version, width, height, psd_block(1036, "", thumbnail_resource(1, make_jpeg(16, 12))));
}

}  // namespace bm::test
