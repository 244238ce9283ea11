/*
 * Builds container bytes piece by piece and turns the reader's results into values a test can
 * compare. SQL goes through database into a serialized image, container wraps that image in
 * chunks, and open_ok opens the bytes. The builders return plain strings, so a test can cut,
 * extend or reorder them to make a broken document. error_text reduces a result to one string,
 * whether it succeeded or failed.
 */
#pragma once
// Documents for the CLIP tests: the generated ones in the build folder, and
// small ones made here from SQL and chunk bytes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clip/clip.h"

namespace clip::test {

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(BM_CLIP_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void put_be64(std::string& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out += char(v >> shift & 255);
}
inline void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift & 255);
}

// The image of a database made by `statements`.
inline std::string database(const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  for (const auto& sql : statements) {
    char* error = nullptr;
    // A failing statement marks the test as failed but does not stop the loop, so later statements
    // still run.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "");
      sqlite3_free(error);
    }
  }
  sqlite3_int64 size = 0;
  // With flags 0 SQLite allocates the image itself, and the caller must release it with
  // sqlite3_free once it is copied.
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  std::string image(reinterpret_cast<char*>(bytes), size_t(size));
  sqlite3_free(bytes);
  sqlite3_close(db);
  return image;
}

inline std::string chunk(const std::string& type, const std::string& body) {
  std::string c = "CHNK" + type;
  put_be64(c, body.size());
  return c + body;
}

// The declared id length and the bytes really written are separate, so a test can make them
// disagree. The defaults give 8 + 8 + 8 + 16 = 40 bytes.
inline std::string head_body(uint64_t id_length = 16, size_t id_bytes = 16) {
  std::string b;
  put_be64(b, 1);
  b += std::string(8, '\0');
  put_be64(b, id_length);
  return b + std::string(id_bytes, 'i');
}

inline std::string exta_body(const std::string& id, const std::string& data) {
  std::string b;
  put_be64(b, id.size());
  b += id;
  put_be64(b, data.size());
  return b + data;
}

inline std::string file_header() {
  std::string f = "CSFCHUNK" + std::string(8, '\x7f');
  put_be64(f, 24);
  return f;
}

// Head, the external chunks, the database and Foot.
inline std::string container(const std::string& db, const std::vector<std::pair<std::string, std::string>>& externals = {}) {
  std::string f = file_header() + chunk("Head", head_body());
  for (const auto& [id, data] : externals) f += chunk("Exta", exta_body(id, data));
  return f + chunk("SQLi", db) + chunk("Foot", "");
}

// ASSERT macros need a void function, so a failure is recorded with EXPECT and the test goes on
// with an empty ClipFile.
inline ClipFile open_ok(const std::string& bytes) {
  auto file = open_clip(bytes);
  EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().display());
  return file.ok() ? std::move(file.value()) : ClipFile{};
}

template <class T>
std::string error_text(const ClipResult<T>& result) {
  return result.ok() ? "(no error)" : result.error().display();
}

}  // namespace clip::test
