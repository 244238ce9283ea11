// The records the back end answers with, byte for byte as the pages receive
// them: key order, nulls, left-out keys and number forms; and the listings
// written straight into text, held to the rows the page's types come from.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "app/protocol.h"
#include "app/temp_env.h"
#include "base/wire_record.h"
#include "base/jobs.h"
#include "fsops/fsops.h"
#include "fsops/fsops_entry.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_text.h"
#include "fsops/recording_table.h"
#include "plugins/plugin_registry.h"
#include "support/fake_app.h"
#include "thumbs/thumbs_cache.h"
#include "vfs/remote_entry.h"
#include "zipfs/zipfs.h"

namespace bm {
namespace {

// Every record row of the back end, by name.
const std::map<std::string_view, std::string_view>& rows() {
  // The .inc files hold one macro call per row, and both macros expand to a {name, fields} pair of
  // this initializer. The views point at string literals, so they stay valid. std::map keeps the
  // first of two rows with the same name and silently drops the second.
  static const std::map<std::string_view, std::string_view> all = {
#define BM_RECORD(name, fields) {#name, fields},
#define BM_REPLY(name, fields) {#name, fields},
#include "app/replies.inc"
#include "base/records.inc"
#include "base/replies.inc"
#include "convert/records.inc"
#include "fsops/records.inc"
#include "fsops/replies.inc"
#include "net/records.inc"
#include "plugins/records.inc"
#include "search/records.inc"
#include "thumbs/replies.inc"
#include "vcs/records.inc"
#include "vfs/replies.inc"
#include "zipfs/records.inc"
#include "zipfs/replies.inc"
#undef BM_REPLY
#undef BM_RECORD
  };
  return all;
}

// Declared ahead because the two checks call each other: a record checks the type of each field,
// and a type can name another record. Both return an empty string for a match and otherwise the
// reason.
std::string mismatch(const Json& value, std::string_view type);

// Why `value` is not the record `fields` describes: keys in the row's order,
// each of its type, null only where allowed, absent only where allowed.
std::string record_mismatch(const Json& value, std::string_view fields) {
  if (!value.is_object()) return "not an object: " + value.dump();
  auto it = value.begin();
  // part_end gives the end of the current field, so adding 1 steps over the comma; after the last
  // field `at` lies past the end and the loop stops.
  for (size_t at = 0; at < fields.size(); at = wire_spec::part_end(fields, at, ',') + 1) {
    auto f = wire_spec::parse_field(fields.substr(at, wire_spec::part_end(fields, at, ',') - at));
    // `it` moves on only when a field is found. An omitted optional field leaves it in place, so
    // the same key is then compared with the next field. This is also what enforces the order:
    // with `dst` written before `src`, the first field already fails.
    if (it == value.end() || it.key() != f.key) {
      if (f.omissible) continue;
      return "no " + std::string(f.key) + " in its place in " + value.dump();
    }
    // A null that the row does not allow goes on to the type check and fails there, for example as
    // "not a string: null".
    if (!(it->is_null() && f.nullable)) {
      if (auto why = mismatch(*it, f.type); !why.empty()) return std::string(f.key) + ": " + why;
    }
    ++it;
  }
  // Anything left once the fields are used up is a key the row lacks.
  return it == value.end() ? "" : "a key the row does not name: " + it.key();
}

std::string mismatch(const Json& value, std::string_view type) {
  // A type with alternatives is split at the first bar and the rest is checked recursively, so a
  // value passes if one alternative fits. If none does, the reason given is that of the last
  // alternative.
  size_t bar = wire_spec::part_end(type, 0, '|');
  if (bar < type.size()) {
    return mismatch(value, type.substr(0, bar)).empty() ? "" : mismatch(value, type.substr(bar + 1));
  }
  auto is = [&](bool fits) { return fits ? "" : "not a " + std::string(type) + ": " + value.dump(); };
  if (type == "json") return "";
  if (type == "string") return is(value.is_string());
  // A type in single quotes stands for one fixed string, so the value is wrapped in quotes and
  // compared with the type itself.
  if (type.starts_with('\'')) return is(value.is_string() && "'" + value.get<std::string>() + "'" == type);
  if (type == "bool") return is(value.is_boolean());
  // Whole numbers pass too, as they may be written without a fraction.
  if (type == "f64") return is(value.is_number());
  // The parser stores a number without a minus sign as unsigned, so types starting with `u` reject
  // -5 while the signed ones take both. This relies on the value coming from parsed text; a Json
  // built from a plain int counts as signed.
  if (wire_spec::is_integer_type(type)) return is(type[0] == 'u' ? value.is_number_unsigned() : value.is_number_integer());
  if (type.starts_with('[')) {
    if (!value.is_array()) return is(false);
    for (const auto& item : value) {
      // The brackets are cut off to get the element type. The first element that fails gives the
      // reason, and an empty array passes.
      if (auto why = mismatch(item, type.substr(1, type.size() - 2)); !why.empty()) return why;
    }
    return "";
  }
  // What remains must be the name of a row. An unknown name is reported as a mismatch, so a
  // mistyped type in a row cannot pass unnoticed.
  auto row = rows().find(type);
  return row == rows().end() ? "no row for " + std::string(type) : record_mismatch(value, row->second);
}

TEST(ReplyRecords, ListingsWrittenAsTextFollowTheirRows) {
  // `plain` leaves the trailing cloud and link codes at their defaults and `linked` sets them, so
  // the rows are held against both forms of an entry.
  fsops::FileEntry plain{"a b.txt", "/d/a b.txt", false, 12, 1700000000123, "txt", false, true};
  fsops::FileEntry linked{".cfg", "/d/.cfg", true, 0, 0, "", true, false, fsops::cloud_code::local, fsops::link_code::symbolic};
  std::vector<zipfs::ArchiveEntry> archive{{"a/b.txt", 10, 4, 1700000000000, false}, {"a", 0, 0, 0, true}};
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folder is listed. With `sub`, the listing holds a file and a folder.
  std::ofstream(dir.path() / "f.txt") << "x";
  auto listed = fsops::list_folder(dir.path().string());
  ASSERT_TRUE(listed.ok());
  struct Case {
    const char* type;
    std::string text;
  } cases[] = {
      {"[FileEntry]", fsops::entries_json_text({plain, linked})},
      {"[ArchiveEntry]", zipfs::listing_json(archive)},
      {"ListingPart", fsops::listing_part_reply(std::move(listed).value(), true).json_dump()},
  };
  for (const auto& c : cases) EXPECT_EQ(mismatch(Json::parse(c.text), c.type), "") << c.type << " " << c.text;
}

// Feeds the check itself records that break the UndoRecord row: keys swapped, a key left out, a
// wrong type and a key too many.
TEST(ReplyRecords, TheCheckOfTheRowsSeesAKeyOutOfPlaceOrMissing) {
  struct Case {
    const char* json;
    const char* why;
  } cases[] = {
      {R"({"src":"a","dst":"b","undoable":true})", ""},
      {R"({"dst":"b","src":"a","undoable":true})", "no src in its place"},
      {R"({"src":"a","dst":"b"})", "no undoable in its place"},
      {R"({"src":"a","dst":"b","undoable":1})", "undoable: not a bool"},
      {R"({"src":"a","dst":"b","undoable":true,"more":1})", "a key the row does not name: more"},
  };
  // Only as many characters as `why` has are compared, because some reasons go on with a dump of
  // the value.
  for (const auto& c : cases) EXPECT_EQ(mismatch(Json::parse(c.json), "UndoRecord").substr(0, std::strlen(c.why)), c.why) << c.json;
}

TEST(ReplyRecords, WrittenAsThePagesReadThem) {
  // One value serves two records: the preview writes only text, truncated and binary, while the
  // full read adds lossy, bom and eol.
  fsops::TextPreview text{"a\"b", true, false, true, "utf-8", "crlf"};
  LaunchRequest launch;
  // `any` is written as it stands and not worked out from the other fields, so it stays false in
  // the expected text although `left` is set.
  launch.left = "/l";
  launch.active = "R";
  launch.asTab = true;
  // The two plug-ins cover both forms of the optional parts: a missing detect string is written as
  // null, whereas empty extensions and fields are written as [].
  PluginDef plugin{"p1", "Zip", "/p.wcx", "wcx", {"zip", "7z"}, true, std::nullopt, {{0, "Size", 2, "B|KB"}}};
  PluginDef detecting{"p2", "Q", "/q.wdx", "wdx", {}, false, std::string("EXT=\"X\""), {}};
  struct Case {
    const char* name;
    Json value;
    const char* text;
  } cases[] = {
      {"text preview", fsops::text_preview_json(text), R"({"text":"a\"b","truncated":true,"binary":false})"},
      {"text read", fsops::text_read_json(text),
       R"({"text":"a\"b","truncated":true,"binary":false,"lossy":true,"bom":"utf-8","eol":"crlf"})"},
      {"launch request", launch_request_json(launch),
       R"({"left":"/l","leftCursor":null,"right":null,"rightCursor":null,"active":"R","byActive":false,"asTab":true,)"
       R"("view":null,"theme":null,"project":null,"any":false})"},
      {"progress", progress_payload("j1", "copy", "/a/b", 3, 18446744073709551615ull),
       R"({"jobId":"j1","op":"copy","current":"/a/b","done":3,"total":18446744073709551615})"},
      {"remote entries", vfs::remote_entries_json({{"a", true, 0, -5, false, true}, {"b.txt", false, 7, 1700000000000, true, false}}),
       R"([{"name":"a","isDir":true,"size":0,"modified":-5,"hidden":false,"readonly":true},)"
       R"({"name":"b.txt","isDir":false,"size":7,"modified":1700000000000,"hidden":true,"readonly":false}])"},
      {"thumbnail", thumb_result(std::filesystem::path("/c/t.png"), 64, 48), R"({"src":"/c/t.png","w":64,"h":48})"},
      {"thumbnail shown as it is", thumb_result(std::nullopt, 0, 7), R"({"src":null,"w":0,"h":7})"},
      {"plug-in", plugin_def_to_json(plugin),
       R"({"id":"p1","name":"Zip","path":"/p.wcx","kind":"wcx","extensions":["zip","7z"],"enabled":true,"detect":null,)"
       R"("fields":[{"index":0,"name":"Size","ftype":2,"units":"B|KB"}]})"},
      {"plug-in with a detect string", plugin_def_to_json(detecting),
       R"({"id":"p2","name":"Q","path":"/q.wdx","kind":"wdx","extensions":[],"enabled":false,"detect":"EXT=\"X\"","fields":[]})"},
  };
  // Compares dumped text, not Json values, so key order and number forms count as well. The
  // progress total, for instance, is the largest 64-bit unsigned value and must come out with all
  // its digits.
  for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.text) << c.name;
}

TEST(ReplyRecords, CopyAnswersItsCountsAndUndoRecords) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "to");
  std::ofstream(dir.path() / "a.txt") << "a";
  test::FakeApp app;
  app.states().manage(std::make_shared<JobRegistry>());
  test::RecordingTable table;
  register_fsops(table);
  CommandContext ctx{app, "main"};
  std::string from = (dir.path() / "a.txt").string(), to = (dir.path() / "to").string();
  // The target folder is empty, so the `skip` rule has nothing to act on and the counts are 1
  // processed and 0 skipped.
  Json args = {{"jobId", "j"}, {"sources", {from}}, {"destDir", to}, {"onConflict", "skip"}};
  Reply reply = table.bodies.at("copy_items")(ctx, Args(args));
  // The undo record names the copied file itself, `to` plus /a.txt, not the target folder. The
  // paths are put into the expected JSON unescaped, so they must hold no characters that JSON
  // escapes.
  EXPECT_EQ(reply.json_dump(), R"({"processed":1,"skipped":0,"undo":[{"src":")" + from + R"(","dst":")" + to +
                                   R"(/a.txt","undoable":true}]})");
}

}  // namespace
}  // namespace bm
