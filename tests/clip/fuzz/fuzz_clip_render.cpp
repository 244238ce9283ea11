// Rendering from a Layer table built from the fuzzer's bytes, over a fixed
// set of small offscreens in every layout: tree links, kinds, blend modes,
// opacity, clipping, masks and offsets all come from the input.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clip/clip_render.h"
#include "fuzz_limits.h"
#include "fuzz_documents.h"

namespace {

// One layer takes 14 bytes, r[0] to r[13]. A shorter tail is ignored.
constexpr size_t kRecord = 14;

// Turns each record into one row through a single prepared statement. Every parameter is bound
// again for each row, so nothing carries over from the row before.
void insert_layers(sqlite3* db, const uint8_t* data, size_t size) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO Layer (MainId, LayerType, LayerFolder, LayerFirstChildIndex, LayerNextIndex, "
                     "LayerVisibility, LayerOpacity, LayerComposite, LayerClip, LayerOffsetX, LayerOffsetY, "
                     "LayerRenderMipmap, LayerLayerMaskMipmap, LayerMaskOffsetX) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                     -1, &stmt, nullptr);
  // Six entries for the modulus below; 1 is listed twice and so comes up twice as often.
  static const int64_t kTypes[] = {0, 1, 256, 1584, 4097, 1};
  for (size_t at = 0; at + kRecord <= size; at += kRecord) {
    const uint8_t* r = data + at;
    // Ids and links share the range 0 to 23, so links often hit a row. Loops, shared layers and
    // repeated ids can all arise.
    sqlite3_bind_int64(stmt, 1, r[0] % 24);
    sqlite3_bind_int64(stmt, 2, kTypes[r[1] % 6]);
    sqlite3_bind_int64(stmt, 3, r[1] >> 7);
    sqlite3_bind_int64(stmt, 4, r[2] % 24);
    sqlite3_bind_int64(stmt, 5, r[3] % 24);
    sqlite3_bind_int64(stmt, 6, r[4] & 3);
    sqlite3_bind_int64(stmt, 7, int64_t(r[5]) * 2 - 100);
    // Opacity runs from -100 to 410.
    sqlite3_bind_int64(stmt, 8, r[6] % 40);
    sqlite3_bind_int64(stmt, 9, r[7] & 1);
    // With bit 1 of r[7] clear, the offset is scaled by 2^55. Its extreme, -128 × 2^55 = -2^62,
    // still fits in 64 bits.
    sqlite3_bind_int64(stmt, 10, int8_t(r[8]) * (r[7] & 2 ? 1 : 1ll << 55));
    sqlite3_bind_int64(stmt, 11, int8_t(r[9]));
    sqlite3_bind_int64(stmt, 12, r[10] % (clip_fuzz::kMipmaps + 1));
    // 0 to 5, where 0 matches no mipmap row.
    sqlite3_bind_int64(stmt, 13, r[11] % (clip_fuzz::kMipmaps + 1));
    sqlite3_bind_int64(stmt, 14, int8_t(r[12]) * int64_t(r[13]));
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The first three bytes give a canvas of 1 to 64 pixels a side and a root id from 0 to 23; layer
  // records start at the fourth.
  sqlite3* db = clip_fuzz::base_database(1 + data[0] % 64, 1 + data[1] % 64, data[2] % 24);
  insert_layers(db, data + 3, size - 3);
  const std::string bytes = clip_fuzz::document(db);
  sqlite3_close(db);
  auto file = clip::open_clip(bytes, fuzz_limits());
  if (file) (void)clip::render_clip(*file);
  return 0;
}
