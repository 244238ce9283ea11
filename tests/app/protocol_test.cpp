/*
 * Checks how command-line arguments become a launch request, mostly by comparing its serialized
 * text with a table. It then checks how a later launch passes its request on as a `cli-args`
 * event, and how the first launch is stored and read back.
 */
#include "app/protocol.h"

#include <gtest/gtest.h>

#include "app/setup.h"
#include "support/fake_app.h"
#include "temp_env.h"

namespace bm {
namespace {

// Continues the search after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: find would then keep matching and the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

TEST(LaunchArgs, ParseIntoTheRequest) {
  test::TempDir cwd;
  // This file has to exist for the rows that name it: /l=$CWD/note.txt is split into the folder
  // and the cursor note.txt, whereas the absent missing.txt stays whole in `right`.
  test::write_file(cwd.path() / "note.txt", "x");
  // The name holds the byte E9, which is not valid UTF-8 here. The request carries such a byte as
  // the code point 10FF00 plus its value, so E9 becomes 10FFE9 and, in another row, FF becomes
  // 10FFFF.
  test::write_file(cwd.path() / "caf\xe9.txt", "x");
  const std::string none =
      R"({"left":null,"leftCursor":null,"right":null,"rightCursor":null,"active":null,"byActive":false,"asTab":false,"view":null,"theme":null,"project":null,"any":false})";
  auto with = [&](std::string fields) {
    // `none` with the given "key":value pairs replaced, and any true unless said otherwise.
    auto request = bm::Json::parse(none);
    auto changes = bm::Json::parse("{" + fields + "}");
    // The keys are already in `none`, so assigning keeps their places and dump() gives the
    // serializer's order. A misspelt key would be appended at the end and fail the comparison.
    for (auto& [k, v] : changes.items()) request[k] = v;
    // A row states `any` itself only when it differs, as for /t with /a: those two flags alone
    // leave it false.
    if (!changes.contains("any")) request["any"] = true;
    return request.dump();
  };
  // Arguments after the program path, and the request; $CWD is the working folder.
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{}, none},
      {{"/l=/x/y"}, with(R"("left":"/x/y")")},
      {{"/L=/x/Y"}, with(R"("left":"/x/Y")")},  // keys in any case, values keep theirs
      {{"/l="}, with(R"("left":"")")},
      {{"/l=/a", "/l"}, none},                   // a key without '=' clears
      {{"/l=/a", "b"}, with(R"("left":"/a","right":"$CWD/b")")},
      {{"a", "b", "c"}, with(R"("left":"$CWD/a","right":"$CWD/b")")},
      {{"/abs/path"}, none},                     // a leading '/' always makes a switch
      {{"/"}, none},
      {{"/zz=1"}, none},
      {{"/p=LR"}, none},
      {{"/p=X"}, none},
      {{"/p=r"}, with(R"("active":"R")")},
      {{"/m= 2 "}, with(R"("theme":"dark")")},
      {{"/m=0"}, with(R"("theme":"light")")},
      {{"/m=1", "/m=3"}, none},
      {{"/M=1", "/m"}, none},
      {{"/s=L", "v.txt", "w"}, with(R"("left":"$CWD/w","view":"$CWD/v.txt")")},
      {{"/s=x", "v.txt"}, with(R"("left":"$CWD/v.txt")")},
      {{"/s=l", "note.txt"}, with(R"("view":"$CWD/note.txt")")},  // a view is never split
      {{"/l=$CWD/note.txt"}, with(R"("left":"$CWD","leftCursor":"note.txt")")},
      {{"/r=$CWD/missing.txt"}, with(R"("right":"$CWD/missing.txt")")},
      {{"/l=  \"$CWD\"  "}, with(R"("left":"$CWD")")},
      {{"D:"}, with(R"("left":"$CWD/D:\\")")},
      {{"/t", "/a"}, with(R"("asTab":true,"byActive":true,"any":false)")},
      {{"brindlemoss://project/My%20Proj+x/"}, with(R"("project":"My Proj x")")},
      {{"BRINDLEMOSS:Project/abc"}, with(R"("project":"abc")")},
      {{" \"brindlemoss:///project/%ea%b8%80%zz\" "}, with(R"("project":"글%zz")")},
      {{"brindlemoss://project/%20"}, with(R"("left":"$CWD/brindlemoss://project/%20")")},
      {{"brindlemoss://other/x"}, with(R"("left":"$CWD/brindlemoss://other/x")")},
      {{"brindlemoss://project/%ff"}, with(R"("project":"\ufffd")")},
      {{"/PROJECT=\"My Proj\""}, with(R"("project":"My Proj")")},
      {{"/project=Old", "/project= "}, none},
      {{"/l=/a\xff"}, with("\"left\":\"/a\xF4\x8F\xBF\xBF\"")},  // the byte carried reversibly
      {{"/l=$CWD/caf\xe9.txt"}, with("\"left\":\"$CWD\",\"leftCursor\":\"caf\xF4\x8F\xBF\xA9.txt\"")},
      {{""}, with(R"("left":"")")},
      {{"--loopback-host", "/m=2"}, with(R"("theme":"dark")")},  // the shell's switch is not ours
  };
  const std::string dir = cwd.path().string();
  for (const auto& [args, expected] : table) {
    // The first element is the program path, which is not parsed as an argument.
    std::vector<std::string> argv{"brindlemoss"};
    for (const auto& a : args) argv.push_back(replace_all(a, "$CWD", dir));
    // $CWD is filled in after the expected JSON was dumped, so the path goes in unescaped. The
    // temporary folder's path must therefore hold no quotes or backslashes.
    EXPECT_EQ(serialize_launch_request(parse_launch_args(argv, dir)), replace_all(expected, "$CWD", dir))
        << testing::PrintToString(args);
  }
}

TEST(LaunchArgs, ALaterLaunchEmitsItsRequestOnlyWhenItAsksForSomething) {
  test::FakeApp app;
  // /t alone sets asTab but leaves `any` false, so this launch sends nothing. The next one also
  // names a folder, and its event carries both settings.
  emit_second_launch(app, {"brindlemoss", "/t"}, "/");
  emit_second_launch(app, {"brindlemoss", "/l=/srv", "/t"}, "/");
  auto events = app.events_named("cli-args");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["left"], "/srv");
  EXPECT_EQ(events[0]["asTab"], true);
}

TEST(LaunchArgs, TheFirstLaunchIsKeptForCliArgs) {
  std::string prog = "brindlemoss", theme = "/m=2";
  // argv takes pointers to writable characters, which string literals do not give, hence the two
  // named strings.
  char* argv[] = {prog.data(), theme.data()};
  set_launch_args(2, argv);
  EXPECT_EQ(own_launch_request().theme, "dark");
}

}  // namespace
}  // namespace bm
