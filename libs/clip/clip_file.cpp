/*
 * Opens a document held in memory and answers queries about it. open_clip checks the fixed 24-byte
 * header, walks the chunks that follow, loads the embedded database into an in-memory SQLite
 * connection and then indexes the external chunks by id. The walk keeps a view of the database
 * inside the caller's bytes, but loading copies it, so the finished ClipFile does not depend on
 * those bytes. Query functions here share collect_rows, which returns rows as maps from column
 * name to value, and the row accessors convert those values without failing on a missing column.
 */
#include "clip/clip_file.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <new>

#include "clip/byte_cursor.h"
#include "clip/sql_statement.h"

namespace clip {

namespace {

constexpr std::string_view kSignature = "CSFCHUNK";
constexpr uint64_t kHeaderOffset = 24;

// What the walk found. The database is a view into the caller's bytes and is valid while they
// live; the chunks own copies.
struct Walk {
  bool head = false, foot = false;
  std::optional<std::string_view> database;
  std::vector<ExternalChunk> chunks;
};

// Layout: a u64, 8 bytes, a u64 id length that must be 16, then the id. Just the shape is checked;
// the values are dropped.
ClipStatus read_head(std::string_view body) {
  ByteCursor c(body);
  CLIP_TRY_STATUS(c.read_u64());
  CLIP_TRY_STATUS(c.take(8));
  auto id_length = c.read_u64();
  if (!id_length) return id_length.error();
  if (*id_length != 16) return malformed("unexpected CHNKHead id length " + std::to_string(*id_length));
  CLIP_TRY_STATUS(c.take(16));
  return done();
}

// Layout: u64 id length, id, u64 data length, data. An id of 40 bytes with 1000 bytes of data
// takes 8 + 40 + 8 + 1000 = 1056 bytes. The cursor refuses a length that runs past the body.
ClipResult<ExternalChunk> read_exta(std::string_view body) {
  ByteCursor c(body);
  auto id_length = c.read_u64();
  if (!id_length) return id_length.error();
  auto id = c.take(*id_length);
  if (!id) return id.error();
  if (!is_valid_utf8(*id)) return malformed("external chunk id is not valid UTF-8");
  auto data_length = c.read_u64();
  if (!data_length) return data_length.error();
  auto data = c.take(*data_length);
  if (!data) return data.error();
  return ExternalChunk{std::string(*id), std::string(*data)};
}

// A chunk is an 8-byte tag, a u64 body length and the body, so one at offset 24 with a length of
// 40 is followed by the next at 80. Even an empty body moves the cursor 16 bytes, which guarantees
// the loop ends. Nothing after CHNKFoot is read.
ClipStatus walk_chunks(std::string_view bytes, Walk& walk) {
  ByteCursor c(bytes);
  CLIP_TRY_STATUS(c.take(kHeaderOffset));
  while (c.remaining() > 0) {
    const size_t start = c.position();
    auto tag = c.take(8);
    if (!tag) return tag.error();
    auto length = c.read_u64();
    if (!length) return length.error();
    auto body = c.take(*length);
    if (!body) return body.error();
    const std::string_view type = tag->substr(4);
    const bool known = tag->substr(0, 4) == "CHNK" && (type == "Head" || type == "Exta" || type == "SQLi" || type == "Foot");
    if (!known) return malformed("unknown chunk " + lossy_utf8(*tag) + " at offset " + std::to_string(start));
    if (type == "Head") {
      CLIP_TRY_STATUS(read_head(*body));
      walk.head = true;
    } else if (type == "SQLi") {
      // A second CHNKSQLi chunk replaces the first.
      walk.database = *body;
    } else if (type == "Exta") {
      auto chunk = read_exta(*body);
      if (!chunk) return chunk.error();
      walk.chunks.push_back(std::move(*chunk));
    } else {
      walk.foot = true;
      break;
    }
  }
  // The loop also ends when the bytes run out, so the required chunks are checked here and not
  // inside it.
  if (!walk.head) return malformed("missing CHNKHead chunk");
  if (!walk.database) return malformed("missing CHNKSQLi chunk");
  if (!walk.foot) return malformed("missing CHNKFoot chunk");
  return done();
}

// SQLite's progress callback: a non-zero return interrupts the running statement. With 2 left, two
// calls pass and the third stops it, setting `spent` so that this interrupt can be told from other
// errors.
int count_step(void* budget) {
  auto* b = static_cast<StepBudget*>(budget);
  if (b->left == 0) {
    b->spent = true;
    return 1;
  }
  --b->left;
  return 0;
}

// The document's own database is outside input: no schema code runs with
// trust, nothing can be written, views and triggers stay off, and the
// sizes a statement may reach are bounded.
void harden(sqlite3* db, StepBudget* budget) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // 256 << 20 is 268435456 bytes, the most a single string, blob or row may take.
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 256 << 20);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
  sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 500);
  sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
  sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 10);
  sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
  sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
  sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
  sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
  sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
  // SQLite keeps this pointer and calls back about every 1000 virtual-machine instructions. The
  // budget lives on the heap behind a unique_ptr, so its address stays valid when the ClipFile is
  // moved.
  sqlite3_progress_handler(db, 1000, count_step, budget);
}

// The connection is hardened before a byte of the document reaches it.
ClipStatus load_database(ClipFile& file, std::string_view image) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  // Taken over before the result is checked: a failed open usually still yields a handle, which
  // carries the error text and has to be closed.
  file.db.reset(raw);
  if (rc != SQLITE_OK) return sqlite_error(raw ? sqlite3_errmsg(raw) : "cannot open an in-memory database");
  harden(raw, file.budget.get());
  if (image.empty()) return malformed("empty SQLite database");
  // SQLite frees this buffer itself under FREEONCLOSE, even when deserializing fails, so it must
  // come from SQLite's allocator and must not be freed here.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  if (!copy) return malformed("out of memory loading the SQLite database");
  std::copy(image.begin(), image.end(), copy);
  const unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
  if (sqlite3_deserialize(raw, "main", copy, sqlite3_int64(image.size()), sqlite3_int64(image.size()), flags) != SQLITE_OK) {
    return sqlite_error(sqlite3_errmsg(raw));
  }
  sqlite3_exec(raw, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
  // Deserializing does not examine the content. Reading the schema does, so an image that is not a
  // database fails here and not at a later query.
  auto rows = query_rows(file, "SELECT count(*) FROM sqlite_master");
  if (!rows) return rows.error();
  return done();
}

// Prepares, binds, then steps until no row is left. Binding has to come before the first step. An
// error midway discards the rows already gathered; a statement without results gives an empty
// vector.
template <class Bind>
ClipResult<std::vector<RowMap>> collect_rows(const ClipFile& file, std::string_view sql, Bind bind) {
  auto stmt = Statement::prepare(file, sql);
  if (!stmt) return stmt.error();
  CLIP_TRY_STATUS(bind(*stmt));
  std::vector<RowMap> rows;
  for (;;) {
    auto more = stmt->step();
    if (!more) return more.error();
    if (!*more) return rows;
    rows.push_back(stmt->row());
  }
}

// Null means the column is absent; an SQL NULL is found and has the type Null.
const SqlValue* find_value(const RowMap& row, std::string_view column) {
  auto it = row.find(column);
  return it == row.end() ? nullptr : &it->second;
}

}  // namespace

// With statements still open, close_v2 defers the close until the last one is finalized.
void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

// The pointer is good until `chunks` changes. The index holds positions, not addresses.
const ExternalChunk* ClipFile::find_chunk(std::string_view id) const {
  auto it = chunk_index.find(std::string(id));
  return it == chunk_index.end() ? nullptr : &chunks[it->second];
}

ClipResult<ClipFile> open_clip(std::string_view bytes, const ClipLimits& limits) {
  if (bytes.size() < kHeaderOffset || bytes.substr(0, 8) != kSignature) {
    return malformed("not a CLIP STUDIO file (missing CSFCHUNK signature)");
  }
  ByteCursor header(bytes.substr(16, 8));
  // Read without a check: the size test above guarantees these 8 bytes.
  const uint64_t offset = *header.read_u64();
  if (offset != kHeaderOffset) return malformed("unexpected header offset " + std::to_string(offset));
  try {
    Walk walk;
    CLIP_TRY_STATUS(walk_chunks(bytes, walk));
    ClipFile file;
    file.limits = limits;
    CLIP_TRY_STATUS(load_database(file, *walk.database));
    file.chunks = std::move(walk.chunks);
    // When two chunks have the same id, the later one wins.
    for (size_t i = 0; i < file.chunks.size(); ++i) file.chunk_index[file.chunks[i].id] = i;
    return file;
  } catch (const std::bad_alloc&) {
    // The library does not throw to its caller, so a failed allocation becomes an error value.
    return malformed("out of memory reading the document");
  }
}

ClipResult<std::vector<RowMap>> query_rows(const ClipFile& file, std::string_view sql) {
  // SQLite treats an unbound parameter as NULL, which would quietly match nothing, so a statement
  // that has parameters is refused.
  return collect_rows(file, sql, [](Statement& s) -> ClipStatus {
    const int wanted = s.parameter_count();
    if (wanted != 0) return sqlite_error("wrong number of parameters: the statement takes " + std::to_string(wanted) + ", 0 given");
    return done();
  });
}

ClipResult<std::vector<RowMap>> query_rows_with(const ClipFile& file, std::string_view sql, int64_t id) {
  return collect_rows(file, sql, [id](Statement& s) { return s.bind(1, id); });
}

// Takes the canvas with the lowest rowid. The four columns listed below must hold numbers, while
// the root folder and current layer fall back to 0.
ClipResult<CanvasRecord> read_canvas(const ClipFile& file) {
  auto rows = query_rows(file, "SELECT * FROM Canvas ORDER BY rowid LIMIT 1");
  if (!rows) return rows.error();
  if (rows->empty()) return malformed("the document has no canvas");
  const RowMap& row = rows->front();
  double values[4];
  const char* columns[4] = {"MainId", "CanvasWidth", "CanvasHeight", "CanvasResolution"};
  for (int i = 0; i < 4; ++i) {
    auto v = row_f64(row, columns[i]);
    if (!v) return malformed(std::string("Canvas.") + columns[i] + " is missing");
    values[i] = *v;
  }
  // Rounds halves away from zero and clamps before the cast, which would be undefined out of
  // range: 1199.5 gives 1200, -3 and NaN give 0.
  auto side = [](double v) -> uint32_t {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    return r <= 0 ? 0 : r >= 4294967295.0 ? 4294967295u : uint32_t(r);
  };
  CanvasRecord canvas;
  canvas.main_id = saturating_i64(values[0]);
  canvas.width = side(values[1]);
  canvas.height = side(values[2]);
  canvas.resolution = values[3];
  canvas.root_folder = row_i64(row, "CanvasRootFolder").value_or(0);
  canvas.current_layer = row_i64(row, "CanvasCurrentLayer").value_or(0);
  return canvas;
}

int64_t saturating_i64(double value) {
  if (std::isnan(value)) return 0;
  // As a double this constant is 2^63, the first value that does not fit, hence >= and not >.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(value);
}

// Text is not parsed: a column holding the text "12" gives none, as does NULL.
std::optional<int64_t> row_i64(const RowMap& row, std::string_view column) {
  const SqlValue* v = find_value(row, column);
  if (!v) return std::nullopt;
  if (v->type == SqlValue::Type::Integer) return v->integer;
  if (v->type == SqlValue::Type::Real) return saturating_i64(v->real);
  return std::nullopt;
}

std::optional<double> row_f64(const RowMap& row, std::string_view column) {
  const SqlValue* v = find_value(row, column);
  if (!v) return std::nullopt;
  if (v->type == SqlValue::Type::Integer) return double(v->integer);
  if (v->type == SqlValue::Type::Real) return v->real;
  return std::nullopt;
}

// A blob may hold arbitrary bytes, so it is repaired to valid UTF-8. Numbers are not formatted and
// give none.
std::optional<std::string> row_string(const RowMap& row, std::string_view column) {
  const SqlValue* v = find_value(row, column);
  if (!v) return std::nullopt;
  if (v->type == SqlValue::Type::Text) return v->bytes;
  if (v->type == SqlValue::Type::Blob) return lossy_utf8(v->bytes);
  return std::nullopt;
}

bool row_non_null(const RowMap& row, std::string_view column) {
  const SqlValue* v = find_value(row, column);
  return v && v->type != SqlValue::Type::Null;
}

std::string ClipError::display() const {
  // Indexed by the enum's value, so the order must match ClipErrorKind: Malformed is 2 and picks
  // "malformed clip data: ". A new kind needs its prefix at the same place.
  static constexpr const char* kPrefix[] = {"I/O error: ",         "SQLite error: ",     "malformed clip data: ",
                                            "unsupported: ",       "not found: ",        "invalid argument: ",
                                            "PNG decoding error: ", "PNG encoding error: ", "cancelled: "};
  return kPrefix[int(kind)] + message;
}

}  // namespace clip
