/*
 * Builds a complete small document in memory around an SQLite database. The caller takes the
 * handle from base_database, inserts its layers, passes the handle to document and then closes it;
 * rows added after that call are not in the returned bytes. Database and container meet through
 * the names "tiles1", "tiles2" and so on: base_database stores them in the Offscreen rows, and
 * document writes the chunks that carry them. Both take their contents from the one list in
 * offscreens.
 */
#pragma once
// A document database with a canvas, an empty Layer table and one small
// offscreen per pixel layout, each behind its own mipmap, for the render
// fuzz target to fill with layers.
#include <sqlite3.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace clip_fuzz {

// Must not exceed the number of entries in offscreens(), because two loops index that list by it
// without a check.
inline constexpr int kMipmaps = 5;

inline void be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift & 255);
}
inline void be64(std::string& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out += char(v >> shift & 255);
}
// The prefix counts characters, not bytes: "InitColor" gives 9 and then 18 bytes, each letter
// behind a zero byte.
inline std::string tag(const std::string& ascii) {
  std::string t;
  be32(t, uint32_t(ascii.size()));
  for (char c : ascii) t += std::string{'\0', c};
  return t;
}

// Three tagged sections follow a header of four words: the header's own length of 16 and the
// length of each section. The lengths are taken from the finished sections, so they stay right
// when a section changes. The grid is fixed at one column and one row.
inline std::string attribute(uint32_t w, uint32_t h, uint32_t code, uint32_t channels, uint32_t row1, uint32_t row2, uint32_t one_bit) {
  std::string p = tag("Parameter");
  for (uint32_t v : {w, h, 1u, 1u}) be32(p, v);
  for (int i = 0; i < 16; ++i) be32(p, i == 0 ? code : i == 2 ? channels : i == 6 ? row1 : i == 8 ? row2 : i == 14 ? one_bit : 0);
  std::string c = tag("InitColor");
  // The third word is the alpha and the fourth the number of colour words; the level sits in the
  // top byte. This fill has alpha 128 and one colour word of level 64.
  for (uint32_t v : {0u, 1u, 0x80000000u, 1u, 0u, 0x40000000u}) be32(c, v);
  std::string b = tag("BlockSize");
  for (uint32_t v : {0u, 0u, 0u}) be32(b, v);
  std::string out;
  for (uint32_t v : {16u, uint32_t(p.size()), uint32_t(c.size()), uint32_t(b.size())}) be32(out, v);
  return out + p + c + b;
}

inline std::string one_tile(size_t raw_size) {
  std::string raw(raw_size, '\0');
  // Gives neighbouring bytes and successive rows of 256 different values: byte 0 is 0, byte 1 is
  // 7, and byte 256 is 1792 + 1, stored as 1.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = char(i * 7 + i / 256);
  uLongf zsize = compressBound(raw.size());
  std::string z(zsize, '\0');
  // compress replaces zsize, at first the upper bound, with the real length. The resize then cuts
  // off the unused tail, which would otherwise count as stream.
  compress(reinterpret_cast<Bytef*>(z.data()), &zsize, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  z.resize(zsize);
  std::string body = tag("BlockDataBeginChunk");
  // Index 0, the inflated size, two zeros, 1 for a tile with data, then the stream length plus the
  // 4 bytes of the little-endian length that comes next.
  for (uint32_t v : {0u, uint32_t(raw.size()), 0u, 0u, 1u, uint32_t(z.size() + 4)}) be32(body, v);
  for (int shift = 0; shift < 32; shift += 8) body += char(z.size() >> shift & 255);
  body += z + tag("BlockDataEndChunk");
  std::string out;
  // The record size counts its own four bytes.
  be32(out, uint32_t(body.size() + 4));
  out += body;
  for (const char* name : {"BlockStatus", "BlockCheckSum"}) {
    out += tag(name);
    // Header size 12, one entry of 4 bytes, and that entry as zero. The count must equal the
    // number of tiles, here one.
    for (uint32_t v : {12u, 1u, 4u, 0u}) be32(out, v);
  }
  return out;
}

struct Offscreen {
  std::string attribute, tiles;
};

inline const std::vector<Offscreen>& offscreens() {
  // Built on first use and kept, so the tiles are compressed once per process and not for each
  // input. The last entry has no tile data.
  static const std::vector<Offscreen> all = {
      {attribute(40, 30, 33, 4, 256, 1024, 0), one_tile(327680)},
      {attribute(20, 50, 17, 1, 256, 256, 0), one_tile(131072)},
      {attribute(33, 9, 17, 1, 32, 32, 1), one_tile(16384)},
      {attribute(24, 24, 1, 0, 256, 0, 0), one_tile(65536)},
      {attribute(300, 2, 1, 0, 256, 0, 0), ""},
  };
  return all;
}

inline void exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Returns an open handle that the caller must close. Mipmap 3 leads to info 103, that to offscreen
// 203, and that to the chunk named "tiles3"; the last column of MipmapInfo is 0, so no info row
// links to another.
inline sqlite3* base_database(int width, int height, int root) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  exec(db, "CREATE TABLE Canvas (MainId, CanvasWidth, CanvasHeight, CanvasResolution, CanvasRootFolder)");
  exec(db, "INSERT INTO Canvas VALUES (1, " + std::to_string(width) + ", " + std::to_string(height) + ", 72, " + std::to_string(root) + ")");
  exec(db, "CREATE TABLE Layer (MainId, LayerType, LayerFolder, LayerFirstChildIndex, LayerNextIndex, LayerVisibility, LayerOpacity, "
           "LayerComposite, LayerClip, LayerOffsetX, LayerOffsetY, LayerRenderMipmap, LayerLayerMaskMipmap, LayerMaskOffsetX)");
  exec(db, "CREATE TABLE Mipmap (MainId, BaseMipmapInfo)");
  exec(db, "CREATE TABLE MipmapInfo (MainId, Offscreen, NextIndex)");
  exec(db, "CREATE TABLE Offscreen (MainId, Attribute, BlockData)");
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Offscreen VALUES (?1, ?2, ?3)", -1, &stmt, nullptr);
  for (int i = 1; i <= kMipmaps; ++i) {
    const Offscreen& o = offscreens()[size_t(i - 1)];
    exec(db, "INSERT INTO Mipmap VALUES (" + std::to_string(i) + ", " + std::to_string(100 + i) + ")");
    exec(db, "INSERT INTO MipmapInfo VALUES (" + std::to_string(100 + i) + ", " + std::to_string(200 + i) + ", 0)");
    sqlite3_bind_int64(stmt, 1, 200 + i);
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on how long
    // the string lives.
    sqlite3_bind_blob(stmt, 2, o.attribute.data(), int(o.attribute.size()), SQLITE_TRANSIENT);
    const std::string id = "tiles" + std::to_string(i);
    sqlite3_bind_text(stmt, 3, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return db;
}

// The container around `db` and the offscreens' tile chunks.
inline std::string document(sqlite3* db) {
  sqlite3_int64 size = 0;
  // The serialised image is memory the caller owns; it is copied into the SQLi chunk and then
  // released with sqlite3_free.
  unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
  auto chunk = [](const std::string& type, const std::string& body) {
    std::string c = "CHNK" + type;
    be64(c, body.size());
    return c + body;
  };
  std::string out = "CSFCHUNK" + std::string(8, '\0');
  // 24 is also the length of this file header, 8 + 8 + 8 bytes, and so the offset at which the
  // Head chunk starts.
  be64(out, 24);
  std::string head;
  be64(head, 0);
  head += std::string(8, '\0');
  be64(head, 16);
  out += chunk("Head", head + std::string(16, 'h'));
  for (int i = 1; i <= kMipmaps; ++i) {
    const std::string id = "tiles" + std::to_string(i), &tiles = offscreens()[size_t(i - 1)].tiles;
    // Skips the offscreen without tiles, while its database row still names "tiles5": the render
    // meets a name that has no chunk.
    if (tiles.empty()) continue;
    std::string body;
    // Name and tile data each follow their own 64-bit length, inside a chunk whose size covers
    // both.
    be64(body, id.size());
    body += id;
    be64(body, tiles.size());
    out += chunk("Exta", body + tiles);
  }
  out += chunk("SQLi", std::string(reinterpret_cast<char*>(image), size_t(size)));
  sqlite3_free(image);
  return out + chunk("Foot", "");
}

}  // namespace clip_fuzz
