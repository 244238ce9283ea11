#pragma once
// One prepared statement on a document's connection, under the connection's
// step budget, with the conversions of column values the reader shares.
#include <sqlite3.h>

#include <string_view>

#include "clip/clip_file.h"

namespace clip {

class Statement {
 public:
  static ClipResult<Statement> prepare(const ClipFile& file, std::string_view sql);
  Statement(Statement&& other) noexcept : file_(other.file_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  ClipStatus bind(int index, int64_t value);
  // True with a row ready, false at the end.
  ClipResult<bool> step();

  int parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }
  int column_count() const { return sqlite3_column_count(stmt_); }
  int column_type(int i) const { return sqlite3_column_type(stmt_, i); }
  int64_t column_i64(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string_view column_bytes(int i) const;
  SqlValue column_value(int i) const;
  RowMap row() const;
  // An INTEGER column, else the column-type error.
  ClipResult<int64_t> integer(int i) const;
  // SQLite's storage class met where another was needed.
  ClipError type_error(int i) const;

 private:
  Statement(const ClipFile& file, sqlite3_stmt* stmt) : file_(file), stmt_(stmt) {}
  ClipError library_error() const;

  const ClipFile& file_;
  sqlite3_stmt* stmt_;
};

}  // namespace clip
