#pragma once
// Pictures made by the tests themselves: PNG chunk by chunk (every colour
// type and depth), JPEG, WebP and GIF through their libraries, BMP, ICO,
// Exif blocks, PSD and .blend files byte by byte.
#include <gif_lib.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace bm::test {

inline void put_be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(char(v >> s));
}
inline void put_be16(std::string& out, uint16_t v) {
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}
inline void put_le32(std::string& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(char(v >> s));
}
inline void put_le16(std::string& out, uint16_t v) {
  out.push_back(char(v));
  out.push_back(char(v >> 8));
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string zlib_compress(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            uLong(data.size()), 6);
  out.resize(size);
  return out;
}

// gzip framing (as `gzip` writes it) of `data`.
inline std::string gzip_compress(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string png_chunk(const std::string& type, const std::string& data) {
  std::string out;
  put_be32(out, uint32_t(data.size()));
  std::string body = type + data;
  out += body;
  put_be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  return out;
}

struct PngSpec {
  uint32_t width = 1, height = 1;
  int depth = 8, color_type = 2;
  std::string rows;  // raw scanlines without filter bytes
  std::string plte, trns;
  std::vector<std::string> chunks_before_idat;  // whole chunks
};

inline std::string make_png(const PngSpec& spec) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put_be32(ihdr, spec.width);
  put_be32(ihdr, spec.height);
  ihdr += char(spec.depth);
  ihdr += char(spec.color_type);
  ihdr += std::string(3, '\0');
  out += png_chunk("IHDR", ihdr);
  if (!spec.plte.empty()) out += png_chunk("PLTE", spec.plte);
  if (!spec.trns.empty()) out += png_chunk("tRNS", spec.trns);
  for (const auto& c : spec.chunks_before_idat) out += c;
  const size_t stride = spec.height ? spec.rows.size() / spec.height : 0;
  std::string filtered;
  for (uint32_t y = 0; y < spec.height; ++y) filtered += '\0' + spec.rows.substr(y * stride, stride);
  out += png_chunk("IDAT", zlib_compress(filtered));
  out += png_chunk("IEND", "");
  return out;
}

// Pixels of w × h in TurboJPEG's `pixel_format`, compressed.
inline std::string jpeg_of(const uint8_t* pixels, int w, int h, int pixel_format, int subsampling, int quality,
                           int flags = 0) {
  tjhandle tj = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, pixels, w, 0, h, pixel_format, &buffer, &size, subsampling, quality, flags);
  std::string out(reinterpret_cast<char*>(buffer), size);
  tjFree(buffer);
  tjDestroy(tj);
  return out;
}

// An RGB JPEG of w × h with a gradient, or grey.
inline std::string make_jpeg(int w, int h, bool gray = false, int quality = 90, int flags = 0);

// The JPEG with the size in its frame header (baseline or progressive)
// replaced: a small file that declares a huge picture.
inline std::string with_declared_size(std::string jpeg, uint16_t w, uint16_t h) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const uint8_t marker = uint8_t(jpeg[i + 1]);
    if (uint8_t(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      jpeg[i + 5] = char(h >> 8), jpeg[i + 6] = char(h & 255);
      jpeg[i + 7] = char(w >> 8), jpeg[i + 8] = char(w & 255);
      break;
    }
  }
  return jpeg;
}

inline std::string make_jpeg(int w, int h, bool gray, int quality, int flags) {
  std::vector<uint8_t> px(size_t(w) * h * (gray ? 1 : 3));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (gray) {
        px[size_t(y) * w + x] = uint8_t((x + y) & 255);
      } else {
        uint8_t* p = &px[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(x * 255 / std::max(w - 1, 1));
        p[1] = uint8_t(y * 255 / std::max(h - 1, 1));
        p[2] = 128;
      }
    }
  }
  return jpeg_of(px.data(), w, h, gray ? TJPF_GRAY : TJPF_RGB, gray ? TJSAMP_GRAY : TJSAMP_420, quality, flags);
}

// A TIFF block: IFD0 with Orientation when given, and an Exif directory
// with a UserComment when given.
inline std::string make_tiff(bool little, int orientation, const std::string* comment) {
  std::string t;
  auto u16 = [&](uint16_t v) { little ? put_le16(t, v) : put_be16(t, v); };
  auto u32 = [&](uint32_t v) { little ? put_le32(t, v) : put_be32(t, v); };
  t += little ? "II" : "MM";
  u16(42);
  u32(8);
  const uint16_t entries = uint16_t((orientation ? 1 : 0) + (comment ? 1 : 0));
  u16(entries);
  const uint32_t exif_at = 8 + 2 + 12 * entries + 4;
  if (orientation) {
    u16(0x0112), u16(3), u32(1), u16(uint16_t(orientation)), u16(0);
  }
  if (comment) u16(0x8769), u16(4), u32(1), u32(exif_at);
  u32(0);
  if (comment) {
    const uint32_t data_at = exif_at + 2 + 12 + 4;
    u16(1);
    u16(0x9286), u16(7), u32(uint32_t(comment->size())), u32(data_at);
    u32(0);
    t += *comment;
  }
  return t;
}

inline std::string app1_exif(const std::string& tiff) {
  std::string seg("\xFF\xE1", 2);
  put_be16(seg, uint16_t(2 + 6 + tiff.size()));
  return seg + std::string("Exif\0\0", 6) + tiff;
}

// Segments inserted right after the start-of-image marker.
inline std::string jpeg_with_segments(const std::string& jpeg, const std::string& segments) {
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

// A user comment as generators write it: the 8-byte code, then the text.
inline std::string user_comment_unicode(const std::u16string& text, bool big_endian) {
  std::string out("UNICODE\0", 8);
  for (char16_t c : text) {
    if (big_endian) {
      out += char(c >> 8), out += char(c & 0xFF);
    } else {
      out += char(c & 0xFF), out += char(c >> 8);
    }
  }
  return out;
}

inline std::string make_webp(int w, int h, bool alpha, const std::string* exif = nullptr) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 1] = 100, px[i + 2] = 50, px[i + 3] = alpha ? 128 : 255;
  uint8_t* out = nullptr;
  size_t size = alpha ? WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &out)
                      : WebPEncodeRGBA(px.data(), w, h, w * 4, 90, &out);
  std::string bytes(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  if (!exif) return bytes;
  WebPMux* mux = WebPMuxNew();
  WebPData image{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPMuxSetImage(mux, &image, 1);
  WebPData chunk{reinterpret_cast<const uint8_t*>(exif->data()), exif->size()};
  WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
  WebPData assembled;
  WebPMuxAssemble(mux, &assembled);
  std::string result(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return result;
}

// A GIF whose screen is sw × sh with one frame of fw × fh at (left, top),
// palette colour i = (i*10, 255-i*10, 7); `transparent` index or -1.
inline std::string make_gif(int sw, int sh, int left, int top, int fw, int fh, int transparent, bool interlace,
                            int frames = 1) {
  std::string out;
  auto writer = [](GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
    return n;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, writer, &error);
  GifColorType colors[4];
  for (int i = 0; i < 4; ++i) colors[i] = {GifByteType(i * 10), GifByteType(255 - i * 10), 7};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, sw, sh, 2, 0, map);
  for (int f = 0; f < frames; ++f) {
    if (transparent >= 0) {
      GraphicsControlBlock gcb{0, false, 0, transparent};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, left, top, fw, fh, interlace, nullptr);
    // Rows are sent in the order the file stores them; for an interlaced
    // frame the value of a row is its picture row number, so the decoder's
    // reordering shows.
    std::vector<int> order;
    if (interlace) {
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p) {
        for (int y = start[p]; y < fh; y += step[p]) order.push_back(y);
      }
    } else {
      for (int y = 0; y < fh; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line(fw, GifPixelType((y + f) % 4));
      EGifPutLine(gif, line.data(), fw);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A BMP byte by byte: a DIB header of the given size, palette and pixel bytes.
struct Dib {
  int32_t width = 2, height = 2;
  uint16_t bpp = 24;
  uint32_t compression = 0;
  std::string palette;  // BGRx entries
  std::string pixels;
  uint32_t header_size = 40;
  std::vector<uint32_t> masks;  // R, G, B[, A] inside a V4/V5 header or after a 40-byte one
};

inline std::string dib_bytes(const Dib& d, uint32_t colors_used = 0) {
  std::string h;
  put_le32(h, d.header_size);
  if (d.header_size == 12) {
    put_le16(h, uint16_t(d.width)), put_le16(h, uint16_t(d.height)), put_le16(h, 1), put_le16(h, d.bpp);
    return h;
  }
  put_le32(h, uint32_t(d.width)), put_le32(h, uint32_t(d.height));
  put_le16(h, 1), put_le16(h, d.bpp);
  put_le32(h, d.compression), put_le32(h, uint32_t(d.pixels.size()));
  put_le32(h, 2835), put_le32(h, 2835), put_le32(h, colors_used), put_le32(h, 0);
  for (uint32_t m : d.masks) put_le32(h, m);
  if (d.header_size > 40) h.resize(d.header_size, '\0');
  return h;
}

inline std::string make_bmp(const Dib& d) {
  std::string dib = dib_bytes(d, uint32_t(d.palette.size() / 4)) + d.palette;
  std::string out = "BM";
  put_le32(out, uint32_t(14 + dib.size() + d.pixels.size()));
  put_le32(out, 0);
  put_le32(out, uint32_t(14 + dib.size()));
  return out + dib + d.pixels;
}

}  // namespace bm::test
