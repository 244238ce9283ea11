#pragma once
// A CLIP STUDIO document opened from memory: its chunk container walked, the
// external-data chunks indexed by id and the embedded SQLite database loaded
// read-only into an in-memory connection, plus the row accessors and the
// reader of the Canvas row.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "clip/clip_error.h"

struct sqlite3;

namespace clip {

// Caps on what a document may make the reader allocate or compute. The
// defaults fit documents far beyond what the painting program writes.
struct ClipLimits {
  uint32_t max_side = 1u << 16;          // width or height of a canvas or offscreen
  uint64_t max_pixels = 1ull << 28;      // pixels of one canvas-sized or offscreen buffer
  uint64_t render_budget = 2ull << 30;   // bytes of buffers alive at once while rendering
  uint64_t render_work = 1ull << 35;     // pixel operations of one render (pixels blended, tile bytes / 4)
  uint32_t max_tile_bytes = 4u << 20;    // declared inflated size of one tile
  uint64_t sql_steps = 5'000'000;        // virtual-machine steps of one statement
};

struct ExternalChunk {
  std::string id;
  std::string data;
};

struct SqlValue {
  enum class Type { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // Text (as UTF-8) or Blob
};

using RowMap = std::map<std::string, SqlValue, std::less<>>;

struct CanvasRecord {
  int64_t main_id = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  double resolution = 0;
  int64_t root_folder = 0;
  int64_t current_layer = 0;
};

struct StepBudget {
  uint64_t left = 0;  // progress callbacks still allowed to the running statement
  bool spent = false;
};

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};

struct ClipFile {
  std::vector<ExternalChunk> chunks;
  std::unique_ptr<sqlite3, SqliteCloser> db;
  std::unordered_map<std::string, size_t> chunk_index;
  ClipLimits limits;
  std::unique_ptr<StepBudget> budget = std::make_unique<StepBudget>();

  const ExternalChunk* find_chunk(std::string_view id) const;
};

ClipResult<ClipFile> open_clip(std::string_view bytes, const ClipLimits& limits = {});
ClipResult<CanvasRecord> read_canvas(const ClipFile& file);

// Every row of a SELECT without parameters, in order.
ClipResult<std::vector<RowMap>> query_rows(const ClipFile& file, std::string_view sql);
// Every row of a statement with one integer parameter ?1.
ClipResult<std::vector<RowMap>> query_rows_with(const ClipFile& file, std::string_view sql, int64_t id);

std::optional<int64_t> row_i64(const RowMap& row, std::string_view column);
std::optional<double> row_f64(const RowMap& row, std::string_view column);
std::optional<std::string> row_string(const RowMap& row, std::string_view column);
// The column is present and holds anything but NULL.
bool row_non_null(const RowMap& row, std::string_view column);

// Real to signed 64-bit: truncated toward zero, saturating, NaN as 0.
int64_t saturating_i64(double value);

}  // namespace clip
