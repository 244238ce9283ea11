/*
 * Checks the way of a command through the dispatcher: the name is looked up, the arguments are
 * read against the types in the command table, the body runs on the thread its row asks for, and
 * one reply comes back. Most tests replace the real bodies with one that echoes its arguments, so
 * a reply shows what the checks let through and in which form. The rest cover unknown names,
 * exceptions, threads and missing states, and the last two examine the table and the parser of its
 * argument texts.
 */
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/setup.h"
#include "dispatch_support.h"

namespace bm {
namespace {

using test::call;
using test::outcome;

// Answers the arguments as the dispatcher hands them over, after checking, so added nulls, dropped
// keys and changed key order become visible in the reply.
Reply echo(CommandContext&, const Args& args) { return Reply::ok(args.raw()); }

// A dispatcher whose bodies answer the arguments they were given.
class EchoDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Supplies the states that rows may ask for; a command whose state is missing is answered with
    // an error even when its body doesn't use it.
    setup_app(app);
    // These are names from the command table, so their argument types come from there while the
    // body is replaced. Together they cover plain values, lists, optional arguments and records.
    for (const char* name : {"list_dir", "read_hex", "unwatch", "copy_items", "notes_dir", "net_register",
                             "search_start", "convert_videos", "convert_images", "wdx_values", "term_open",
                             "delete_items", "plugins_update", "vcs_discard", "wcx_extract", "psd_thumb",
                             "weather_get", "rename_batch", "zip_rename"}) {
      dispatcher.add(name, echo);
    }
  }
  test::FakeApp app;
  Dispatcher dispatcher;
};

struct Case {
  const char* command;
  const char* args;  // JSON text
  // In the form outcome() gives: the bare error text, or "ok: " and the JSON of the value.
  const char* expected;
};

// A refused argument must keep the body from running, or the echo would answer "ok: …" here. The
// texts are compared whole, so a changed word in a message fails the row.
TEST_F(EchoDispatch, ArgumentErrorsAnswerTheirExactText) {
  // "invalid type" stands for the wrong kind of value and "invalid value" for a whole number
  // outside the range: 256 and -1 for u8, 70000 for u16 (at most 65535), 2147483648 for i32 (one
  // too many). 2.0 is a floating point number and is not taken as 2. In a list the failing element
  // is named, not the list. A record may come as an array, whose length is judged before its
  // elements: 13 empty texts for the 12 search options fail on the length, although several of
  // them have the wrong kind.
  const Case cases[] = {
      {"list_dir", "{}",
       "invalid args `path` for command `list_dir`: command list_dir missing required key path"},
      {"list_dir", R"("just text")",  // a payload that is not an object has no keys
       "invalid args `path` for command `list_dir`: command list_dir missing required key path"},
      {"list_dir", R"({"path":null})",
       "invalid args `path` for command `list_dir`: invalid type: null, expected a string"},
      {"list_dir", R"({"path":5})",
       "invalid args `path` for command `list_dir`: invalid type: integer `5`, expected a string"},
      {"read_hex", R"({"path":"/a","offset":1.5,"maxBytes":1})",
       "invalid args `offset` for command `read_hex`: invalid type: floating point `1.5`, expected u64"},
      {"read_hex", R"({"path":"/a","offset":2.0,"maxBytes":1})",
       "invalid args `offset` for command `read_hex`: invalid type: floating point `2.0`, expected u64"},
      {"unwatch", R"({"panel":256})",
       "invalid args `panel` for command `unwatch`: invalid value: integer `256`, expected u8"},
      {"unwatch", R"({"panel":-1})",
       "invalid args `panel` for command `unwatch`: invalid value: integer `-1`, expected u8"},
      {"term_open", R"({"id":1,"dir":"/","shell":"sh","cols":true,"rows":1})",
       "invalid args `cols` for command `term_open`: invalid type: boolean `true`, expected u16"},
      {"wdx_values", R"({"pluginPath":"p","fieldIndex":2147483648,"unitIndex":0,"files":[]})",
       "invalid args `fieldIndex` for command `wdx_values`: invalid value: integer `2147483648`, expected i32"},
      {"psd_thumb", R"({"path":"p","mtime":"1","size":1})",
       "invalid args `mtime` for command `psd_thumb`: invalid type: string \"1\", expected i64"},
      {"copy_items", "{}",  // only the first failing argument is reported
       "invalid args `jobId` for command `copy_items`: command copy_items missing required key jobId"},
      {"delete_items", R"({"paths":"a","permanent":true})",
       "invalid args `paths` for command `delete_items`: invalid type: string \"a\", expected a sequence"},
      {"delete_items", R"({"paths":["a",1],"permanent":true})",
       "invalid args `paths` for command `delete_items`: invalid type: integer `1`, expected a string"},
      {"weather_get", R"({"city":5,"units":"metric","refresh":false})",
       "invalid args `city` for command `weather_get`: invalid type: integer `5`, expected a string"},
      {"net_register", R"({"config":{"id":"a","protocol":"sftp","host":"h","port":22,"username":"u"}})",
       "invalid args `config` for command `net_register`: missing field `authType`"},
      {"net_register",
       R"({"config":{"id":"a","protocol":"sftp","host":"h","port":70000,"username":"u","authType":"key"}})",
       "invalid args `config` for command `net_register`: invalid value: integer `70000`, expected u16"},
      {"net_register", R"({"config":"x"})",
       "invalid args `config` for command `net_register`: invalid type: string \"x\", expected struct NetConfig"},
      {"search_start", R"({"searchId":"s","root":"/","opts":["","", "","","","","","","","","","",""]})",
       "invalid args `opts` for command `search_start`: invalid length 13, expected fewer elements in array"},
      {"search_start", R"({"searchId":"s","root":"/","opts":{"maxDepth":-1}})",
       "invalid args `opts` for command `search_start`: invalid value: integer `-1`, expected u32"},
      {"convert_videos", R"({"jobId":"j","sources":[],"opts":["mp4",1,0,30,false,false]})",
       "invalid args `opts` for command `convert_videos`: invalid length 6, expected struct VideoOpts with 7 elements"},
      {"convert_images",
       R"({"jobId":"j","sources":[],"format":"png","icoSizes":[],"quality":256,"deleteOriginal":false})",
       "invalid args `quality` for command `convert_images`: invalid value: integer `256`, expected u8"},
      {"convert_images",
       R"({"jobId":"j","sources":[],"format":"png","icoSizes":[],"quality":1,"deleteOriginal":false,"resize":["max"]})",
       "invalid args `resize` for command `convert_images`: invalid length 1, expected an array of 2 elements"},
      {"convert_images",
       R"({"jobId":"j","sources":[],"format":"png","icoSizes":[],"quality":1,"deleteOriginal":false,"resize":{"mode":"big"}})",
       "invalid args `resize` for command `convert_images`: unknown variant `big`, expected one of `none`, `percent`, `max`"},
      {"convert_images",
       R"({"jobId":"j","sources":[],"format":"png","icoSizes":[],"quality":1,"deleteOriginal":false,"resize":{"mode":"max"}})",
       "invalid args `resize` for command `convert_images`: missing field `value`"},
      {"plugins_update", R"({"plugin":{"id":"i","name":"n","path":"p","kind":"wcx","extensions":[]}})",
       "invalid args `plugin` for command `plugins_update`: missing field `enabled`"},
      {"plugins_update",
       R"({"plugin":{"id":"i","name":"n","path":"p","kind":"wcx","extensions":[],"enabled":true,"fields":null}})",
       "invalid args `plugin` for command `plugins_update`: invalid type: null, expected a sequence"},
      {"vcs_discard", R"({"path":"/r","files":[{"path":"a"}]})",
       "invalid args `files` for command `vcs_discard`: missing field `code`"},
      {"wcx_extract",
       R"({"jobId":null,"pluginPath":"p","archivePath":"a","targets":[["x"]],"stripPrefix":"","destDir":"/"})",
       "invalid args `targets` for command `wcx_extract`: invalid length 1, expected struct WcxTarget with 2 elements"},
      {"rename_batch", R"({"pairs":[{"path":"/a"}]})",
       "invalid args `pairs` for command `rename_batch`: missing field `newName`"},
  };
  // The JSON text is parsed anew for each row, and the failing command and its arguments are
  // printed with the mismatch.
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(call(dispatcher, app, c.command, bm::Json::parse(c.args))), c.expected)
        << c.command << " " << c.args;
  }
}

TEST_F(EchoDispatch, ValuesBuiltInCodeAreCheckedLikeParsedOnes) {
  // Built values hold small integers as signed numbers; the range still holds.
  EXPECT_EQ(outcome(call(dispatcher, app, "unwatch", bm::Json{{"panel", 256}})),
            "invalid args `panel` for command `unwatch`: invalid value: integer `256`, expected u8");
  // 255 is the top of the u8 range and passes, which fixes the border from both sides.
  EXPECT_EQ(outcome(call(dispatcher, app, "unwatch", bm::Json{{"panel", 255}})), R"(ok: {"panel":255})");
}

// The body sees one form however the caller wrote the arguments, so it needs no code for absent
// keys or for records sent as arrays.
TEST_F(EchoDispatch, AcceptedArgumentsReachTheBodyNormalised) {
  // Unknown keys are dropped, and an optional argument left out arrives as null.
  // 18446744073709551615, the largest u64, survives digit for digit, so it does not pass through a
  // floating point number. An array becomes a record with named fields: eight search options fill
  // name to minSize, and the remaining four become null. An absent "fields" of a plugin becomes an
  // empty list, whereas an explicit null was refused above. Keys come out in the declared order,
  // "mode" before "value", and a list may mix both ways of writing a record.
  const Case cases[] = {
      {"list_dir", R"({"path":"/a","other":1})", R"(ok: {"path":"/a"})"},
      {"notes_dir", "{}", R"(ok: {"custom":null})"},
      {"notes_dir", R"({"custom":null})", R"(ok: {"custom":null})"},
      {"read_hex", R"({"path":"/a","offset":18446744073709551615,"maxBytes":0})",
       R"(ok: {"path":"/a","offset":18446744073709551615,"maxBytes":0})"},
      {"psd_thumb", R"({"path":"p","mtime":-5,"size":1})", R"(ok: {"path":"p","mtime":-5,"size":1})"},
      {"wcx_extract",
       R"({"jobId":null,"pluginPath":"p","archivePath":"a","targets":[["x",true]],"stripPrefix":"","destDir":"/"})",
       R"(ok: {"jobId":null,"pluginPath":"p","archivePath":"a","targets":[{"path":"x","isDir":true}],"stripPrefix":"","destDir":"/"})"},
      {"search_start", R"({"searchId":"s","root":"/","opts":["*.txt",false,"",false,false,false,false,10]})",
       R"(ok: {"searchId":"s","root":"/","opts":{"name":"*.txt","nameRegex":false,"text":"","textRegex":false,"caseSensitive":false,"wholeWords":false,"invertText":false,"minSize":10,"maxSize":null,"newerThan":null,"olderThan":null,"maxDepth":null}})"},
      {"convert_images",
       R"({"jobId":"j","sources":[],"format":"png","icoSizes":[16],"quality":255,"deleteOriginal":false,"resize":["max",512]})",
       R"(ok: {"jobId":"j","sources":[],"format":"png","icoSizes":[16],"quality":255,"deleteOriginal":false,"resize":{"mode":"max","value":512}})"},
      {"convert_images",
       R"({"jobId":"j","sources":[],"format":"png","icoSizes":[],"quality":1,"deleteOriginal":false,"resize":{"value":5,"mode":"percent","x":1}})",
       R"(ok: {"jobId":"j","sources":[],"format":"png","icoSizes":[],"quality":1,"deleteOriginal":false,"resize":{"mode":"percent","value":5}})"},
      {"convert_videos", R"({"jobId":"j","sources":[],"opts":["mp4",1,0,29.97,false,true,false]})",
       R"(ok: {"jobId":"j","sources":[],"opts":{"format":"mp4","quality":1,"width":0,"fps":29.97,"alpha":false,"audio":true,"deleteOriginal":false}})"},
      {"plugins_update", R"({"plugin":{"id":"i","name":"n","path":"p","kind":"wcx","extensions":["zip"],"enabled":true}})",
       R"(ok: {"plugin":{"id":"i","name":"n","path":"p","kind":"wcx","extensions":["zip"],"enabled":true,"detect":null,"fields":[]}})"},
      {"vcs_discard", R"({"path":"/r","files":[["a","R","b"],{"code":"M","path":"c"}]})",
       R"(ok: {"path":"/r","files":[{"path":"a","code":"R","orig":"b"},{"path":"c","code":"M","orig":null}]})"},
      {"zip_rename", R"({"archivePath":"a","renames":[{"from":"x","to":"y","isDir":false}]})",
       R"(ok: {"archivePath":"a","renames":[{"from":"x","to":"y","isDir":false}]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(call(dispatcher, app, c.command, bm::Json::parse(c.args))), c.expected)
        << c.command << " " << c.args;
  }
}

// A name that is no row and a row without a body get the same answer, so a caller can't tell them
// apart by the text.
TEST(Dispatch, CommandsWithoutABodyAndUnknownNamesAreNotFound) {
  test::FakeApp app;
  Dispatcher dispatcher;
  dispatcher.add("list_dir", echo);
  // "file_info" is a row that has no body in this dispatcher. "List_dir" and "list_dir " show that
  // names are compared exactly, without folding case or trimming.
  for (const char* name : {"x", "file_info", "List_dir", "list_dir ", "a_name_of_22_bytes_xyz"}) {
    EXPECT_EQ(outcome(call(dispatcher, app, name)), "Command " + std::string(name) + " not found");
  }
  // enter() tells of a refusal through its result: false for a name outside the table, and false
  // for a row that has its body already.
  EXPECT_FALSE(dispatcher.enter("no_such_command", echo));
  EXPECT_FALSE(dispatcher.enter("list_dir", echo));  // a second body for the same row
}

TEST(Dispatch, EveryCallIsAnsweredExactlyOnce) {
  test::FakeApp app;
  // cancel_job needs the JobRegistry state; without this step its call would end in the state
  // error and its body would not be tried.
  setup_app(app);
  Dispatcher dispatcher;
  dispatcher.add("list_dir", echo);                                                  // blocking pool
  dispatcher.add("cancel_job", [](CommandContext&, const Args&) { return Reply::ok(); });  // main
  dispatcher.add("hash_file", [](CommandContext&, const Args&) -> Reply { throw std::runtime_error("x"); });
  std::atomic<int> replies{0};
  // Six calls for the ways a call can end: accepted and refused arguments for a body on the pool
  // and for one on the main thread, a body that throws, and an unknown name. "[]" has no keys, so
  // jobId is missing.
  const std::pair<const char*, const char*> calls[] = {
      {"list_dir", R"({"path":"/"})"}, {"list_dir", "{}"},     {"cancel_job", R"({"jobId":"j"})"},
      {"cancel_job", "[]"},            {"hash_file", R"({"path":"/"})"}, {"nothing", "{}"}};
  for (auto [name, args] : calls) {
    // The callbacks refer to the local counter and some run on other threads, which is why the
    // counter is atomic and the test waits for the replies before it ends.
    dispatcher.dispatch(app, Invocation{"main", name, bm::Json::parse(args), [&](Reply) { ++replies; }});
  }
  // A command that answers once more afterwards would show up here.
  for (int i = 0; i < 2000 && replies.load() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop stops as soon as six replies are in; this pause gives a surplus one the time to be
  // counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(replies.load(), 6);
}

// An exception that left a worker thread's function would end the process, so the dispatcher turns
// it into a reply. A std::exception adds its text after the colon; the thrown 42 carries none, so
// the general message stands alone.
TEST(Dispatch, AThrowingBodyAnswersAnErrorAndTheProcessGoesOn) {
  test::FakeApp app;
  Dispatcher dispatcher;
  dispatcher.add("file_info", [](CommandContext&, const Args&) -> Reply { throw std::runtime_error("boom"); });
  dispatcher.add("home_dir", [](CommandContext&, const Args&) -> Reply { throw 42; });
  EXPECT_EQ(outcome(call(dispatcher, app, "file_info", R"({"path":"/"})"_json)), "내부 오류: boom");
  EXPECT_EQ(outcome(call(dispatcher, app, "home_dir")), "내부 오류");
}

TEST(Dispatch, SyncBodiesRunOnTheCallingThreadAndAsyncOnesOffIt) {
  test::FakeApp app;
  Dispatcher dispatcher;
  auto thread_of = [](CommandContext&, const Args&) {
    // A thread id has no JSON form, so its hash is answered as a number and compared with that of
    // the test's thread.
    return Reply::ok(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  };
  dispatcher.add("home_dir", thread_of);   // sync, main thread
  dispatcher.add("hash_file", thread_of);  // async, worker
  dispatcher.add("file_info", thread_of);  // async, blocking pool
  const auto here = std::hash<std::thread::id>{}(std::this_thread::get_id());
  EXPECT_EQ(call(dispatcher, app, "home_dir").value.get<size_t>(), here);
  // The arguments have to pass the check, since a refused call would be answered with an error and
  // the body would give no thread to compare.
  EXPECT_NE(call(dispatcher, app, "hash_file", R"({"path":"/"})"_json).value.get<size_t>(), here);
  EXPECT_NE(call(dispatcher, app, "file_info", R"({"path":"/"})"_json).value.get<size_t>(), here);
  // Overrides the thread for this one body while the row stays as it is, for work that would hold
  // up the main thread too long.
  dispatcher.add_off_main("read_hex", thread_of);  // sync in the table, moved to the pool
  EXPECT_NE(call(dispatcher, app, "read_hex", R"({"path":"/","offset":0,"maxBytes":1})"_json).value.get<size_t>(),
            here);
}

TEST(Dispatch, ACommandWhoseStateIsMissingAnswersAnError) {
  test::FakeApp app;  // no setup step: no states
  Dispatcher dispatcher;
  // echo touches no state, so the error can't come from the body: the dispatcher looks for the
  // row's state itself and answers in the body's place.
  dispatcher.add("cancel_job", echo);
  EXPECT_EQ(outcome(call(dispatcher, app, "cancel_job", R"({"jobId":"j"})"_json)),
            "state not managed: JobRegistry");
}

TEST(CommandTable, HoldsEveryCommandWithReadableArguments) {
  // The modules declare the records their commands read as they join.
  Dispatcher entered;
  for (const Module& module : app_modules()) module.setup(entered);
  auto rows = command_rows();
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    // Both columns must agree: a sync row runs on the main thread and any other kind runs
    // elsewhere. Moving a sync command off it is done when its body is added, not in the table.
    EXPECT_EQ(row.kind == CommandKind::Sync, row.runs == RunsOn::Main) << row.name;
    // A row that no module has entered is passed over, as the records it reads may not be
    // declared.
    if (!entered.handles(row.name)) continue;
    for (const auto& spec : parse_arg_specs(row.args)) {
      bm::Json out;
      // An empty object is read merely to make the type resolve. Errors about the value, such as a
      // missing field or a wrong kind, are expected; what counts is a row that names an unknown
      // record.
      auto err = read_value(bm::Json::object(), spec.type, out);
      EXPECT_FALSE(err && err->rfind("unknown record type", 0) == 0) << row.name << " " << spec.key;
    }
  }
}

// A row's arguments are one text, so the splitter has to know which commas separate and which
// belong to a default value.
TEST(CommandTable, RowsSplitAtCommasOutsideListsAndQuotedDefaults) {
  // The text holds five commas, two of them inside quotes. Splitting at each would give six pieces
  // in place of four arguments. The bracket in "[a,b" is quoted and has no partner; taken for the
  // start of a list, it would swallow the argument n.
  auto specs = parse_arg_specs(R"(sep:string=",",items:[string],tag:string="[a,b",n:u8?)");
  ASSERT_EQ(specs.size(), 4u);
  EXPECT_EQ(specs[0].key, "sep");
  EXPECT_EQ(specs[0].default_value, bm::Json(","));
  // Square brackets around a type mark a list of it, and the question mark after u8 below lets the
  // value be null.
  EXPECT_TRUE(specs[1].type.list);
  EXPECT_EQ(specs[2].default_value, bm::Json("[a,b"));
  EXPECT_EQ(specs[3].key, "n");
  EXPECT_TRUE(specs[3].type.nullable);
}

}  // namespace
}  // namespace bm
