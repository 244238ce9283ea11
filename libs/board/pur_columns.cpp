/*
 * Reads a column by first asking for its storage class and only then for its value, so SQLite's
 * own conversions between text and numbers never take part. Text and blobs go through
 * stored_bytes, whose view is copied into a string before the functions return.
 */
#include "pur_columns.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "pur_utf8.h"

namespace purefile {
namespace {

// The view points into SQLite's memory and holds only until the statement steps on or the column
// is converted.
std::string_view stored_bytes(sqlite3_stmt* row, int col) {
  // Asking for the blob first leaves TEXT as stored (no conversion).
  const void* data = sqlite3_column_blob(row, col);
  int size = sqlite3_column_bytes(row, col);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

bool is_text_or_blob(int type) { return type == SQLITE_TEXT || type == SQLITE_BLOB; }

int64_t saturate(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exact as a double while the largest int64 is not, hence the >= below; casting a value
  // outside the range would be undefined.
  constexpr double kTop = 9223372036854775808.0;  // 2^63
  if (v >= kTop) return std::numeric_limits<int64_t>::max();
  if (v < -kTop) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);  // truncates toward zero
}

}  // namespace

int64_t column_int(sqlite3_stmt* row, int col, int64_t fallback) {
  switch (sqlite3_column_type(row, col)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(row, col);
    case SQLITE_FLOAT: return saturate(sqlite3_column_double(row, col));
    default: return fallback;
  }
}

bool column_is_number(sqlite3_stmt* row, int col) {
  int type = sqlite3_column_type(row, col);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

double column_real(sqlite3_stmt* row, int col) {
  switch (sqlite3_column_type(row, col)) {
    case SQLITE_FLOAT: return sqlite3_column_double(row, col);
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(row, col));
    default: return 0.0;
  }
}

std::optional<std::string> column_text(sqlite3_stmt* row, int col) {
  if (!is_text_or_blob(sqlite3_column_type(row, col))) return std::nullopt;
  return lossy_utf8(stored_bytes(row, col));
}

std::string column_bytes(sqlite3_stmt* row, int col) {
  int type = sqlite3_column_type(row, col);
  std::string_view raw = stored_bytes(row, col);
  if (type == SQLITE_BLOB) return std::string(raw);
  if (type != SQLITE_TEXT) return {};
  if (!is_valid_utf8(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  // next_utf8 moves `i` on; its result can be used unchecked because the text was found valid
  // above. The bytes C3 A9 (U+00E9) become the single byte E9.
  for (size_t i = 0; i < raw.size();) out += static_cast<char>(*next_utf8(raw, i) & 0xFF);
  return out;
}

std::string column_raw_bytes(sqlite3_stmt* row, int col) {
  if (!is_text_or_blob(sqlite3_column_type(row, col))) return {};
  return std::string(stored_bytes(row, col));
}

}  // namespace purefile
