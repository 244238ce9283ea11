/*
 * Wraps an SQLite statement so that failures come back as results. A statement is prepared, its
 * parameters bound, then stepped; columns may be read only after a step that returned true. The
 * budget belongs to the file and is reset by each prepare, so statements on the same file share
 * it.
 */
#include "clip/sql_statement.h"

#include <string>

#include "clip/byte_cursor.h"

namespace clip {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

ClipResult<Statement> Statement::prepare(const ClipFile& file, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Each statement gets the whole budget: a view or a huge join cannot
  // hold a thumbnail job for longer than that.
  file.budget->left = file.limits.sql_steps / 1000 + 1;
  file.budget->spent = false;
  if (sqlite3_prepare_v2(file.db.get(), sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return sqlite_error(sqlite3_errmsg(file.db.get()));
  }
  // SQLite reports success with no statement for text that is blank or just a comment.
  if (!stmt) return sqlite_error("empty statement");
  return Statement(file, stmt);
}

Statement::~Statement() {
  // Null after a move, when the other object owns the statement.
  if (stmt_) sqlite3_finalize(stmt_);
}

ClipError Statement::library_error() const {
  // Asked first, since SQLite's own message would not say why the query stopped.
  if (file_.budget->spent) return sqlite_error("interrupted: the query ran past its step budget");
  return sqlite_error(sqlite3_errmsg(file_.db.get()));
}

// SQLite numbers parameters from 1, but columns from 0.
ClipStatus Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return library_error();
  return done();
}

ClipResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return library_error();
}

std::string_view Statement::column_bytes(int i) const {
  // The blob is fetched before its length, the order SQLite recommends. The view lasts until the
  // next step or the statement's end.
  const void* data = sqlite3_column_blob(stmt_, i);
  const int n = sqlite3_column_bytes(stmt_, i);
  if (!data || n <= 0) return {};
  return {static_cast<const char*>(data), size_t(n)};
}

SqlValue Statement::column_value(int i) const {
  SqlValue v;
  // The type is read before the value, as a conversion could change what SQLite reports.
  switch (column_type(i)) {
    case SQLITE_INTEGER: v.type = SqlValue::Type::Integer, v.integer = column_i64(i); break;
    case SQLITE_FLOAT: v.type = SqlValue::Type::Real, v.real = sqlite3_column_double(stmt_, i); break;
    case SQLITE_TEXT: v.type = SqlValue::Type::Text, v.bytes = lossy_utf8(column_bytes(i)); break;
    case SQLITE_BLOB: v.type = SqlValue::Type::Blob, v.bytes = std::string(column_bytes(i)); break;
    default: break;
  }
  return v;
}

RowMap Statement::row() const {
  RowMap row;
  for (int i = 0; i < column_count(); ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    // When two columns share a name, the later one wins.
    row.insert_or_assign(std::string(name ? name : ""), column_value(i));
  }
  return row;
}

ClipResult<int64_t> Statement::integer(int i) const {
  // Refuses other types because SQLite would convert them silently, the text "12" to 12.
  if (column_type(i) != SQLITE_INTEGER) return type_error(i);
  return column_i64(i);
}

ClipError Statement::type_error(int i) const {
  const char* name = sqlite3_column_name(stmt_, i);
  return sqlite_error("invalid column type " + std::string(type_name(column_type(i))) + " at index " +
                      std::to_string(i) + ", name " + (name ? name : ""));
}

}  // namespace clip
