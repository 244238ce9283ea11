/*
 * Fetches the first CanvasPreview row by rowid as a ClipPreview, passing SQL errors on and leaving
 * the PNG undecoded.
 */
#include "clip/clip_preview.h"

#include "clip/sql_statement.h"

namespace clip {

ClipResult<std::optional<ClipPreview>> read_preview(const ClipFile& file) {
  auto stmt = Statement::prepare(file, "SELECT ImageWidth, ImageHeight, ImageData FROM CanvasPreview ORDER BY rowid LIMIT 1");
  if (!stmt) return stmt.error();
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return std::optional<ClipPreview>{};
  auto width = stmt->integer(0);
  if (!width) return width.error();
  auto height = stmt->integer(1);
  if (!height) return height.error();
  // NULL counts as no picture, while text or a number is a type error. The bytes are copied into a
  // string before the statement goes away.
  const int type = stmt->column_type(2);
  if (type != SQLITE_NULL && type != SQLITE_BLOB) return stmt->type_error(2);
  const std::string_view png = type == SQLITE_BLOB ? stmt->column_bytes(2) : std::string_view();
  if (png.empty()) return std::optional<ClipPreview>{};
  return std::optional<ClipPreview>(ClipPreview{uint32_t(*width), uint32_t(*height), std::string(png)});
}

}  // namespace clip
