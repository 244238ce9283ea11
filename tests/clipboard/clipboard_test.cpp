// The clipboard stash and saving it: the order of the checks, the name
// rules and the overwrite protocol.
#include "clipboard/clipboard.h"

#include <gtest/gtest.h>

#include "app/dispatch_support.h"
#include "app/temp_env.h"
#include "clipboard/clipboard_state.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::outcome;

// The fixture keeps its own shared_ptr to the ClipboardState that it hands to the app, so stash()
// and stashed() work on the same stash the commands use. Commands are reached by name through the
// dispatcher, and save() fills in the test's temporary folder as the parent.
class Clipboard : public ::testing::Test {
 protected:
  Clipboard() {
    app.states().manage(state);
    register_clipboard(dispatcher);
  }
  Reply save(const std::string& name, bool overwrite = false) {
    return test::call(dispatcher, app, "save_clip_file",
                      {{"parent", dir.path().string()}, {"name", name}, {"overwrite", overwrite}});
  }
  void stash(std::string bytes) {
    std::lock_guard lock(state->mutex);
    state->stash = ClipStash{"text", std::move(bytes)};
  }
  bool stashed() {
    std::lock_guard lock(state->mutex);
    return state->stash.has_value();
  }

  test::TempDir dir;
  test::FakeApp app;
  std::shared_ptr<ClipboardState> state = std::make_shared<ClipboardState>();
  Dispatcher dispatcher;
};

TEST_F(Clipboard, ThisPlatformsClipboardIsEmpty) {
  stash("old");
  EXPECT_EQ(outcome(test::call(dispatcher, app, "read_clipboard")), R"(ok: {"kind":"empty","text":null})");
  EXPECT_FALSE(stashed());  // the read's absent data empties the stash
  EXPECT_EQ(outcome(test::call(dispatcher, app, "clipboard_seq")), "ok: 0");
}

TEST_F(Clipboard, NameChecksComeFirstThenTheStash) {
  const std::string bad = "파일명에 \\ / : * ? \" < > | 는 쓸 수 없습니다";
  EXPECT_EQ(outcome(save("   ")), "파일명이 비어 있습니다");
  // One forbidden character per name. The stash is still empty here, so getting the name error
  // rather than the empty-stash one shows that names are checked first.
  for (const char* name : {"a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"}) {
    EXPECT_EQ(outcome(save(name)), bad) << name;
  }
  EXPECT_EQ(outcome(save("ok.txt")), "클립보드 내용이 없습니다");
  // With something to save, a blank name still fails and must not use up the stash.
  stash("x");
  EXPECT_EQ(outcome(save("   ")), "파일명이 비어 있습니다");
  EXPECT_TRUE(stashed());
}

TEST_F(Clipboard, ExistsKeepsTheStashAndOverwriteReplacesTheFile) {
  test::write_file(dir.path() / "note.txt", "before");
  stash("clipped text");
  // The refusal leaves both the file and the stash alone, so the same save can be repeated with
  // overwrite set.
  EXPECT_EQ(outcome(save("note.txt")), "EXISTS");
  EXPECT_EQ(test::read_file(dir.path() / "note.txt"), "before");
  EXPECT_TRUE(stashed());
  // Blanks around the name are trimmed: "  note.txt  " writes note.txt, and the reply is the full
  // path as a JSON string. Only this successful save empties the stash.
  EXPECT_EQ(outcome(save("  note.txt  ", true)), "ok: \"" + (dir.path() / "note.txt").string() + "\"");
  EXPECT_EQ(test::read_file(dir.path() / "note.txt"), "clipped text");
  EXPECT_FALSE(stashed());
}

TEST_F(Clipboard, AFailedWriteKeepsTheStash) {
  stash("x");
  Reply r = test::call(dispatcher, app, "save_clip_file",
                       {{"parent", (dir.path() / "missing").string()}, {"name", "a.txt"}, {"overwrite", false}});
  // rfind with position 0 tests for a prefix; the text after it is the reason and is not pinned
  // down. The parent folder is not created on demand.
  EXPECT_EQ(outcome(r).rfind("파일 저장 실패: ", 0), 0u) << outcome(r);
  EXPECT_TRUE(stashed());
}

TEST(ClipBytes, OnlyImageNamesAskForAFormat) {
  const std::string png = "\x89PNG\r\n\x1A\n rest";
  EXPECT_EQ(clip_bytes_for_name("a.txt", png).value(), png);
  // The extension is matched without regard to case, and bytes already in the named format come
  // back unchanged.
  EXPECT_EQ(clip_bytes_for_name("shot.PNG", png).value(), png);
  EXPECT_EQ(clip_bytes_for_name("noext", "abc").value(), "abc");
  EXPECT_EQ(clip_bytes_for_name("photo.JPEG", "\xFF\xD8\xFF rest").value(), "\xFF\xD8\xFF rest");
  // Only the signature is PNG and the rest is filler, so the call must fail rather than hand out
  // PNG bytes for a .jpg name.
  EXPECT_FALSE(clip_bytes_for_name("shot.jpg", png).ok());
}

}  // namespace
}  // namespace bm
