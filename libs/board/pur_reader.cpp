/*
 * Reads a board file: a prelude followed by an SQLite database, which is queried in memory.
 * read_pur finds the database by its magic, has database_image check and if need be pad it, and
 * opens it under tight limits. The rows for each kind of item are collected by id first, and
 * read_items then moves each into its item. One step budget covers all the queries, and the first
 * database error ends the read, while a damaged prelude only leaves its fields empty.
 */
#include "pur_reader.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "pur_columns.h"

namespace purefile {
namespace {

// The length is given because the magic ends in a NUL byte, which a length taken from the literal
// as a C string would lose.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr size_t kSqliteHeaderBytes = 100;
constexpr uint64_t kMaxPaddingBytes = 64u << 20;
// A hostile schema (views over recursive queries) must not run for ever:
// the work of one read is bounded in virtual-machine steps.
constexpr int kProgressEvery = 1000;
// 200,000 × 1000 comes to about 200 million steps, shared by all the statements of one read.
constexpr int kProgressBudget = 200000;  // × kProgressEvery steps

PurError malformed(std::string message) { return {PurErrorKind::Malformed, std::move(message)}; }

// The result is used unchecked, so the caller must know that four bytes exist at `at`;
// database_image first makes sure of 100.
uint32_t be_u32(std::string_view s, size_t at) {
  QdsCursor c(s, at);
  return *c.read_u32();
}

struct Prelude {
  std::string format_version, app_version, prelude_text;
  std::optional<std::string> blob;
};

// The prelude before the database; a prelude cut short is dropped whole.
Prelude read_prelude(std::string_view file, size_t db_offset) {
  // The fields come in a fixed order: format string, 12 bytes passed over, application string,
  // text, then a 32-bit length and the blob. Each read starts where the last one ended, so nothing
  // after a failed one could be placed.
  QdsCursor c(file);
  auto format = c.read_qstring();
  if (!format || !c.skip(12)) return {};
  auto app = c.read_qstring();
  if (!app) return {};
  auto text = c.read_qstring();
  if (!text) return {};
  auto n = c.read_u32();
  if (!n) return {};
  // A string can be read successfully and still be null; such a one becomes empty and does not
  // drop the prelude.
  Prelude p{format->value_or(""), app->value_or(""), text->value_or(""), std::nullopt};
  // A length that is zero, reaches the database's offset or runs past the file leaves the blob
  // unset but keeps the strings.
  if (*n > 0 && *n < db_offset && *n <= c.remaining()) p.blob = std::string(file.substr(c.position(), *n));
  return p;
}

// The database image as SQLite will see it: the file's bytes when they hold
// every page, else a padded copy.
struct DatabaseImage {
  std::string padded;  // empty when the file's bytes are used in place
  std::string_view bytes;
};

PurOutcome<DatabaseImage> database_image(std::string_view file, size_t offset, uint64_t limit) {
  std::string_view tail = file.substr(offset);
  if (tail.size() < kSqliteHeaderBytes) return malformed("truncated SQLite header");
  // Bytes 16 and 17 hold the page size, high byte first: 10 00 is 4096. 65536 does not fit in 16
  // bits, so the header writes it as 1.
  uint32_t stored_page = (uint8_t(tail[16]) << 8) | uint8_t(tail[17]);
  uint64_t page_size = stored_page == 1 ? 65536 : stored_page;
  uint64_t page_count = be_u32(tail, 28);
  if (page_size == 0 || page_count == 0) return malformed("zero page size/count");
  // Cannot overflow: at most 65536 times a 32-bit count, which stays below 2^48.
  uint64_t needed = page_size * page_count;
  // Both sizes are checked, because a file may also hold more bytes than its header claims, and
  // those are handed over too.
  if (needed > limit || tail.size() > limit) {
    return malformed("database of " + std::to_string(std::max<uint64_t>(needed, tail.size())) +
                     " bytes is larger than the limit of " + std::to_string(limit));
  }
  // Zero pages are cheap to claim in a header and dear to make.
  if (needed > tail.size() && needed - tail.size() > kMaxPaddingBytes) {
    // For example, 20,000 pages of 4096 claim 81,920,000 bytes; if the file holds 10,000,000, the
    // missing 71,920,000 exceed the 67,108,864 allowed.
    return malformed("database header gives " + std::to_string(needed) + " bytes, " +
                     std::to_string(needed - tail.size()) + " more than the file holds");
  }
  DatabaseImage image;
  if (tail.size() >= needed) {
    image.bytes = tail;
    return image;
  }
  image.padded.reserve(needed);
  image.padded.assign(tail);
  image.padded.resize(needed, '\0');
  // `bytes` now views the struct's own buffer, so the struct must be moved on and not copied.
  image.bytes = image.padded;
  return image;
}

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

PurError sqlite_error(sqlite3* db) { return {PurErrorKind::Sqlite, sqlite3_errmsg(db)}; }

// SQLite stops the running statement when this answers non-zero. With a budget of 200,000 that
// many calls answer 0 and the next one answers 1; the step then fails and is reported like any
// other SQLite error.
int count_progress(void* budget) { return --*static_cast<int*>(budget) < 0 ? 1 : 0; }

// The board's database is outside input: no schema code runs with trust,
// views and triggers stay off (a table that is a view over a recursive
// query is refused, never run), and what a statement may reach is bounded.
void harden(sqlite3* db) {
  // Despite the list's name, its last entry switches an option on.
  static constexpr std::pair<int, int> kOff[] = {
      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}, {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
      {SQLITE_DBCONFIG_ENABLE_VIEW, 0},    {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
      {SQLITE_DBCONFIG_DEFENSIVE, 1},
  };
  for (auto [option, value] : kOff) sqlite3_db_config(db, option, value, nullptr);
  // A picture's blob is the longest value a board holds.
  static constexpr std::pair<int, int> kLimits[] = {
      {SQLITE_LIMIT_LENGTH, 256 << 20},     {SQLITE_LIMIT_SQL_LENGTH, 10000},
      {SQLITE_LIMIT_COLUMN, 200},           {SQLITE_LIMIT_EXPR_DEPTH, 50},
      {SQLITE_LIMIT_COMPOUND_SELECT, 4},    {SQLITE_LIMIT_VDBE_OP, 25000},
      {SQLITE_LIMIT_FUNCTION_ARG, 8},       {SQLITE_LIMIT_ATTACHED, 0},
      {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50}, {SQLITE_LIMIT_VARIABLE_NUMBER, 10},
      {SQLITE_LIMIT_TRIGGER_DEPTH, 1},      {SQLITE_LIMIT_WORKER_THREADS, 0},
  };
  for (auto [limit, value] : kLimits) sqlite3_limit(db, limit, value);
}

// A read-only connection over the image in memory, never a file on disk.
PurOutcome<Db> open_image(std::string_view bytes, int* budget) {
  // Opens an empty in-memory database and then puts the image in its place. The connection goes on
  // reading `bytes` and writing `budget`, so both must outlive it.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the result is checked, because a failed open can still leave a handle that has to
  // be closed.
  Db db(raw);
  if (rc != SQLITE_OK) {
    PurError e{PurErrorKind::Sqlite, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)};
    return e;
  }
  // The limits and the step counter are set before the image is attached, so nothing from the
  // board is parsed without them.
  harden(db.get());
  sqlite3_progress_handler(db.get(), kProgressEvery, count_progress, budget);
  // SQLite only reads the buffer (read-only, not resizable, not freed by it).
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  auto size = static_cast<sqlite3_int64>(bytes.size());
  // The size is passed twice, as the database's length and as the buffer's, which leaves no room
  // to grow.
  if (sqlite3_deserialize(db.get(), "main", data, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
    return sqlite_error(db.get());
  }
  return db;
}

// Runs `sql` to its end, handing each row to `take`; `take` answers false
// when the row's id is not an integer.
template <class Take>
std::optional<PurError> each_row(sqlite3* db, const char* sql, Take take) {
  // The first column of `sql` must be the id. The statement is finalized on every way out, and
  // rows handed over before an error are not taken back.
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return sqlite_error(db);
  Stmt stmt(raw);
  for (;;) {
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) return sqlite_error(db);
    // Checked before the value is read, since SQLite would quietly turn text into a number and
    // rows could land under a wrong id.
    if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) {
      return PurError{PurErrorKind::Sqlite, "id column does not hold an integer"};
    }
    take(stmt.get(), sqlite3_column_int64(stmt.get(), 0));
  }
}

// Keeps "no number stored" apart from a stored 0; a REAL of 2.7 gives 2.
std::optional<int64_t> opt_number(sqlite3_stmt* r, int col) {
  if (!column_is_number(r, col)) return std::nullopt;
  return column_int(r, col, 0);
}

template <class T>
using ById = std::unordered_map<int64_t, T>;

struct KindRows {
  // Shared, so that several items showing one picture point to a single copy of its data.
  ById<std::shared_ptr<const PurImage>> images;
  ById<PurImageItem> image_items;
  ById<PurNote> notes;
  ById<PurDrawing> drawings;
  ById<PurGroup> groups;
};

// The images must come first, as the items_images rows look their picture up among them. If an id
// comes twice in a table, the later row replaces the earlier.
std::optional<PurError> read_kind_rows(sqlite3* db, KindRows& k) {
  if (auto e = each_row(db, "SELECT id,source_type,origin,source,format,checksum,data,width,height FROM images",
                        [&](sqlite3_stmt* r, int64_t id) {
                          // The picture data is taken exactly as stored; column_bytes, used for
                          // the encoded fields further down, would shrink valid UTF-8 text to one
                          // byte per character.
                          k.images[id] = std::make_shared<const PurImage>(PurImage{id,
                                                  column_int(r, 1, 0),
                                                  column_text(r, 2),
                                                  column_text(r, 3),
                                                  column_text(r, 4),
                                                  column_text(r, 5),
                                                  column_raw_bytes(r, 6),
                                                  column_int(r, 7, 0),
                                                  column_int(r, 8, 0)});
                        })) {
    return e;
  }
  if (auto e = each_row(db,
                        "SELECT id,image,playback_speed,playback_state,image_transform,image_bounds,"
                        "playback_frame,flags FROM items_images",
                        [&](sqlite3_stmt* r, int64_t id) {
                          PurImageItem item;
                          item.image_id = column_int(r, 1, -1);
                          // An item whose picture is not found is kept, with its image left unset.
                          if (auto it = k.images.find(item.image_id); it != k.images.end()) item.image = it->second;
                          item.playback_speed = column_real(r, 2);
                          item.playback_state = column_int(r, 3, 0);
                          item.image_transform = decode_transform(column_bytes(r, 4));
                          item.image_bounds = decode_painter_path(column_bytes(r, 5));
                          item.playback_frame = column_int(r, 6, 0);
                          item.flags = column_int(r, 7, 0);
                          k.image_items[id] = std::move(item);
                        })) {
    return e;
  }
  if (auto e = each_row(db, "SELECT id,text_color,fixed_size,background_color,text,style FROM items_notes",
                        [&](sqlite3_stmt* r, int64_t id) {
                          k.notes[id] = PurNote{column_text(r, 1), decode_sizef(column_bytes(r, 2)),
                                                column_text(r, 3), column_text(r, 4).value_or(""),
                                                column_int(r, 5, 0)};
                        })) {
    return e;
  }
  if (auto e = each_row(db, "SELECT id,strokes FROM items_drawings", [&](sqlite3_stmt* r, int64_t id) {
        auto strokes = decode_strokes(column_bytes(r, 1));
        // Strokes that cannot be decoded give a drawing with an empty list, and the read goes on.
        auto* list = std::get_if<std::vector<PurStroke>>(&strokes);
        k.drawings[id] = PurDrawing{list ? std::move(*list) : std::vector<PurStroke>{}};
      })) {
    return e;
  }
  return each_row(db, "SELECT id,background_color,lock_mode FROM items_groups",
                  [&](sqlite3_stmt* r, int64_t id) {
                    k.groups[id] = PurGroup{column_text(r, 1), column_int(r, 2, 0)};
                  });
}

// The record of `id` taken out of the first map that holds one.
template <class T>
bool take_kind(ById<T>& rows, int64_t id, PurItemKind& kind) {
  // The record is moved out and erased, so an id can claim it once: a second item row with the
  // same id finds nothing here. `kind` is untouched when the answer is false.
  auto it = rows.find(id);
  if (it == rows.end()) return false;
  kind = std::move(it->second);
  rows.erase(it);
  return true;
}

std::optional<PurError> read_items(sqlite3* db, KindRows& k, std::vector<PurDocItem>& items) {
  return each_row(
      db, "SELECT id,parent,name,transform,sort_order,z,opacity,locked,comment FROM items",
      [&](sqlite3_stmt* r, int64_t id) {
        PurDocItem item;
        item.id = id;
        item.parent = column_int(r, 1, -1);
        item.name = column_text(r, 2);
        item.transform = decode_transform(column_bytes(r, 3));
        item.sort_order = probe_big_rational(column_bytes(r, 4));
        item.z = column_real(r, 5);
        item.opacity = column_real(r, 6);
        // Something other than a number counts as unlocked, and so does 0.5, which is truncated to
        // 0.
        item.locked = column_is_number(r, 7) && column_int(r, 7, 0) != 0;
        item.comment = opt_number(r, 8);
        // The chain stops at the first map that has the id, so an image item wins over a note, a
        // drawing and a group. With no match the kind keeps its default.
        take_kind(k.image_items, id, item.kind) || take_kind(k.notes, id, item.kind) ||
            take_kind(k.drawings, id, item.kind) || take_kind(k.groups, id, item.kind);
        items.push_back(std::move(item));
      });
}

// Does not use each_row, which demands an integer id in the first column; this query has none.
std::optional<PurError> read_metadata(sqlite3* db, PurMetadata& m) {
  sqlite3_stmt* raw = nullptr;
  const char* sql =
      "SELECT application_version,scene_rect,view_transform,horizontal_scroll,vertical_scroll,"
      "last_save_path,last_load_path,last_load_checksum,saved FROM metadata LIMIT 1";
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return sqlite_error(db);
  Stmt stmt(raw);
  sqlite3_stmt* r = stmt.get();
  int rc = sqlite3_step(r);
  // An empty table is no error: the metadata keeps its defaults.
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) return sqlite_error(db);
  m.application_version = column_text(r, 0);
  m.scene_rect = decode_rectf(column_bytes(r, 1));
  m.view_transform = decode_transform(column_bytes(r, 2));
  m.horizontal_scroll = opt_number(r, 3);
  m.vertical_scroll = opt_number(r, 4);
  m.last_save_path = column_text(r, 5);
  m.last_load_path = column_text(r, 6);
  m.last_load_checksum = column_text(r, 7);
  m.saved = opt_number(r, 8);
  // The rest of the statement's rows are not wanted; stepping on would
  // only report errors the read does not need.
  return std::nullopt;
}

size_t find_magic(std::string_view file) {
  if (file.size() < kSqliteMagic.size()) return std::string_view::npos;
  return file.find(kSqliteMagic);
}

}  // namespace

PurOutcome<PurDocument> read_pur(std::string_view file, uint64_t max_database_bytes) {
  size_t offset = find_magic(file);
  if (offset == std::string_view::npos) return PurError{PurErrorKind::NotPureRef2, {}};
  auto image = database_image(file, offset, max_database_bytes);
  if (auto* e = std::get_if<PurError>(&image)) return *e;
  // A reference and not a copy, because `bytes` may view the padded buffer inside `image`; `image`
  // therefore has to live as long as the connection.
  const DatabaseImage& db_image = std::get<DatabaseImage>(image);

  Prelude prelude = read_prelude(file, offset);
  PurDocument doc{std::move(prelude.format_version), std::move(prelude.app_version),
                  std::move(prelude.prelude_text), std::move(prelude.blob), {}, {}};

  // Declared before the connection, which keeps a pointer to it, and so destroyed after it.
  int budget = kProgressBudget;
  auto opened = open_image(db_image.bytes, &budget);
  if (auto* e = std::get_if<PurError>(&opened)) return *e;
  sqlite3* db = std::get<Db>(opened).get();
  KindRows kinds;
  // The kinds must be complete before read_items runs, since it takes its records out of them. On
  // an error the half-filled document is dropped and only the error goes back.
  if (auto e = read_kind_rows(db, kinds)) return *e;
  if (auto e = read_items(db, kinds, doc.items)) return *e;
  if (auto e = read_metadata(db, doc.metadata)) return *e;
  return doc;
}

}  // namespace purefile
