// Arguments whose JSON text names a key twice in one object.
#include "shell/wire_args.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(WireArgs, TheFirstKeyGivenTwiceIsFoundWithItsPath) {
  using Path = std::vector<std::string>;
  struct Case {
    const char* text;
    std::optional<Path> path;
  } cases[] = {
      {R"({"a":1,"b":{"x":1,"y":2}})", std::nullopt},
      {R"({"a":1,"a":2})", Path{"a"}},
      {R"({"opts":{"fps":1,"fps":2}})", Path{"opts", "fps"}},
      {R"({"items":[{"p":1},{"p":2,"q":1,"p":3}]})", Path{"items", "items", "p"}},
      {R"({"a":{"k":1},"b":{"k":1}})", std::nullopt},
      {R"({"a":{"x":{"y":1,"y":1}}})", Path{"a", "x", "y"}},
      {R"({"a":)", std::nullopt},
      {R"([1,2])", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(duplicate_key_path(c.text), c.path) << c.text;
}

TEST(WireArgs, TheErrorNamesTheArgumentAndTheField) {
  EXPECT_EQ(duplicate_field_error(R"({"opts":{"fps":1,"fps":2}})", "video_convert"),
            "invalid args `opts` for command `video_convert`: duplicate field `fps`");
  EXPECT_EQ(duplicate_field_error(R"({"cmd":"c","args":{"cfg":{"host":"a","host":"b"}}})", "net_register", 1),
            "invalid args `cfg` for command `net_register`: duplicate field `host`");
  EXPECT_EQ(duplicate_field_error(R"({"path":"/a","path":"/b"})", "list_dir"),
            "invalid args `path` for command `list_dir`: duplicate field `path`");
  EXPECT_EQ(duplicate_field_error(R"({"cmd":"a","cmd":"b","args":{}})", "a", 1), std::nullopt);
  EXPECT_EQ(duplicate_field_error(R"({"path":"/a"})", "list_dir"), std::nullopt);
}

}  // namespace
}  // namespace bm
