#pragma once
// One column of a result row turned into the reader's field types, whatever
// storage class the board's writer happened to use.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace purefile {

// INTEGER as stored; REAL truncated toward zero and saturated (NaN gives 0);
// anything else `fallback`.
int64_t column_int(sqlite3_stmt* row, int col, int64_t fallback);
// Whether the column holds an INTEGER or a REAL.
bool column_is_number(sqlite3_stmt* row, int col);
// REAL as stored; INTEGER converted; anything else 0.
double column_real(sqlite3_stmt* row, int col);
// TEXT or BLOB as UTF-8 (invalid sequences replaced); nothing otherwise.
std::optional<std::string> column_text(sqlite3_stmt* row, int col);
// A BLOB's bytes; a TEXT of valid UTF-8 gives one byte per character (its
// code point's low 8 bits), an invalid one its bytes; else empty.
std::string column_bytes(sqlite3_stmt* row, int col);
// TEXT or BLOB bytes unchanged; else empty.
std::string column_raw_bytes(sqlite3_stmt* row, int col);

}  // namespace purefile
