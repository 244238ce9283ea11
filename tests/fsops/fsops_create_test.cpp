// Create, link and attributes over real temporary trees, and the command
// bodies of the write side as the dispatcher calls them.
#include <gtest/gtest.h>

#include <map>

#include "base/jobs.h"
#include "fsops/fsops.h"
#include "fsops/fsops_write.h"
#include "fsops_write_fixture.h"
#include "support/fake_app.h"

namespace bm::fsops {
namespace {

using test::TempTree;

// On success the answer is the full path, and a folder that is already there counts as success. A
// plain file is refused in two ways: as the last component it gives error 17, as a parent
// ("file/below") it gives error 20.
TEST(CreateDir, CreatesEveryMissingFolder) {
  TempTree t;
  t.write("file", "f");
  t.mkdir("exists");
  struct Case {
    std::string name, answer;
  };
  const std::vector<Case> cases = {
      {"new", t.path("new")},
      {"exists", t.path("exists")},
      {"a/b/c", t.path("a/b/c")},
      {"file", "폴더 생성 실패: File exists (os error 17)"},
      {"file/below", "폴더 생성 실패: Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = create_dir(t.root(), c.name);
    EXPECT_EQ(r.ok() ? r.value() : r.message(), c.answer);
  }
}

// The cases share one tree and run in order: the second "new.txt" is refused only because the
// first one made it.
TEST(CreateFile, CreatesOnlyWhereNothingIs) {
  TempTree t;
  t.mkdir("folder");
  t.mkdir("elsewhere");
  // The link leads to a name that does not exist inside a folder that does, so a create that
  // followed it would succeed and leave "made" in "elsewhere". The empty listing at the end rules
  // that out.
  t.link(t.path("elsewhere/made"), "dangling");
  struct Case {
    std::string name, answer;
  };
  const std::vector<Case> cases = {
      {"new.txt", t.path("new.txt")},
      {"new.txt", "같은 이름의 파일이 이미 존재합니다"},
      {"folder", "같은 이름의 파일이 이미 존재합니다"},
      // Not followed to make a file somewhere else.
      {"dangling", "같은 이름의 파일이 이미 존재합니다"},
      {"none/x.txt", "파일 생성 실패: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = create_file(t.root(), c.name);
    EXPECT_EQ(r.ok() ? r.value() : r.message(), c.answer);
  }
  EXPECT_TRUE(t.names("elsewhere").empty());
  EXPECT_EQ(t.read("new.txt"), "");
}

TEST(CreateSymlink, MakesALinkWhereNothingIs) {
  TempTree t;
  t.write("target.txt", "t");
  t.link("nowhere", "dangling");
  // The target is relative and resolves against the folder of the link, not the current folder, so
  // reading through the link reaches target.txt.
  EXPECT_TRUE(create_symlink(t.path("link"), "target.txt"));
  EXPECT_EQ(t.read("link"), "t");
  // A dangling link also occupies its name, though a check that follows links would find nothing
  // there.
  for (const char* taken : {"link", "dangling", "target.txt"}) {
    auto failure = create_symlink(t.path(taken), "target.txt");
    ASSERT_FALSE(failure) << taken;
    EXPECT_EQ(failure.message(), "같은 이름의 항목이 이미 존재합니다");
  }
}

TEST(SetAttributes, TogglesTheWriteBits) {
  struct Case {
    mode_t before;
    bool readonly;
    mode_t after;
  };
  // Read-only clears all three write bits, so 0664 becomes 0444. Turning it off adds the owner's
  // bit alone: 0444 becomes 0644, while 0466 becomes 0666 because group and others already had
  // theirs. A round trip can therefore lose group write. The setuid bit in 04755 must survive.
  const std::vector<Case> cases = {
      {0644, true, 0444}, {0444, false, 0644}, {0664, true, 0444},
      {0244, true, 0044}, {04755, true, 04555}, {0466, false, 0666},
  };
  for (const auto& c : cases) {
    // The trace prints the mode in decimal, so 0644 shows up as 420.
    SCOPED_TRACE(std::to_string(c.before));
    TempTree t;
    // A mode given when a file is created is filtered by the umask, so the chmod that follows sets
    // the exact starting bits; 0664 under umask 022 would otherwise start as 0644.
    t.write("f", "x", c.before);
    ::chmod(t.path("f").c_str(), c.before);
    EXPECT_TRUE(set_attributes(t.path("f"), c.readonly, true));
    EXPECT_EQ(t.mode("f"), c.after);
  }
  TempTree t;
  t.write("target", "x", 0644);
  t.link(t.path("target"), "link");
  // The change goes through the link to its target, whose mode drops from 0644 to 0444.
  EXPECT_TRUE(set_attributes(t.path("link"), true, false));
  EXPECT_EQ(t.mode("target"), 0444u);
  EXPECT_EQ(set_attributes(t.path("missing"), true, false).message(), "속성을 읽을 수 없습니다");
  std::string path = t.path("target");
  // Another user can still read the mode but may not change it, which separates this message from
  // the one for a missing path.
  EXPECT_TRUE(test::run_as_nobody([&] {
    auto failure = set_attributes(path, false, false);
    return !failure && failure.message() == "속성 변경에 실패했습니다";
  }));
}

// The bodies as the dispatcher enters and calls them.
class Bodies : public ModuleSetup {
 public:
  // The name is copied into the key, so the map does not depend on the caller's buffer. A second
  // body under the same name replaces the first.
  void add(std::string_view name, CommandBody body) override { bodies_[std::string(name)] = std::move(body); }
  // An unregistered name throws from at() instead of passing unnoticed. Each call gets a fresh
  // context over the app it is given.
  Reply call(test::FakeApp& app, const std::string& name, bm::Json args) {
    CommandContext ctx{app, "main"};
    return bodies_.at(name)(ctx, Args(std::move(args)));
  }

 private:
  std::map<std::string, CommandBody> bodies_;
};

TEST(WriteCommands, CopyAnswersTheResultAndReportsProgress) {
  TempTree t;
  t.write("src/a.txt", "a");
  // The byte 0xff is never valid in UTF-8, so this file checks that a name which is not text is
  // still copied and counted.
  t.write("src/b\xff.txt", "b");
  t.mkdir("dst");
  test::FakeApp app;
  // The registry has to be in place before the copy runs; it is read back below to see that the
  // finished job is no longer listed.
  app.states().manage(std::make_shared<JobRegistry>());
  Bodies bodies;
  register_fsops(bodies);
  bm::Json args = {{"jobId", "job-1"}, {"sources", {t.path("src")}}, {"destDir", t.path("dst")},
                   {"onConflict", "skip"}};
  Reply reply = bodies.call(app, "copy_items", args);
  ASSERT_FALSE(reply.is_error()) << reply.error;
  // The two files are counted, not the folder holding them, while undo has one entry for the whole
  // source. Comparing the dumped text also fixes the order of the keys.
  EXPECT_EQ(reply.value.dump(), R"({"processed":2,"skipped":0,"undo":[{"src":")" + t.path("src") +
                                    R"(","dst":")" + t.path("dst/src") + R"(","undoable":true}]})");
  auto events = app.events_named("fileop-progress");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["done"], 2);
  EXPECT_EQ(events.back()["total"], 2);
  EXPECT_FALSE(app.states().get<JobRegistry>()->contains("job-1"));

  // The copy left src/a.txt in place, so moving the copied a.txt back collides with it and
  // "rename" picks "a (2).txt".
  Reply moved = bodies.call(app, "move_items", {{"jobId", "job-2"}, {"sources", {t.path("dst/src/a.txt")}},
                                                 {"destDir", t.path("src")}, {"onConflict", "rename"}});
  ASSERT_FALSE(moved.is_error()) << moved.error;
  EXPECT_EQ(moved.value["undo"][0]["dst"], t.path("src/a (2).txt"));
  EXPECT_EQ(app.events_named("fileop-progress").back()["op"], "move");
}

TEST(WriteCommands, FixedAnswersOfThisPlatform) {
  test::FakeApp app;
  Bodies bodies;
  register_fsops(bodies);
  // Neither the unknown op nor the empty source list changes the answer: the platform refusal
  // comes first.
  Reply elevated = bodies.call(app, "elevated_op", {{"op", "unknown"}, {"sources", bm::Json::array()},
                                                    {"dest", ""}, {"newName", ""}});
  EXPECT_EQ(elevated.error, "관리자 권한 재시도는 Windows에서만 지원됩니다");
  Reply restore = bodies.call(app, "restore_trash", {{"paths", {"/x"}}});
  EXPECT_EQ(restore.error, "이 플랫폼에서는 휴지통 복원을 지원하지 않습니다");
  TempTree t;
  t.write("x", "x");
  // A null error marks a pair that was renamed. The delete below depends on this step, since "y"
  // exists only after it.
  Reply batch = bodies.call(app, "rename_batch", {{"pairs", {{{"path", t.path("x")}, {"newName", "y"}}}}});
  EXPECT_EQ(batch.value.dump(), R"([{"from":")" + t.path("x") + R"(","to":")" + t.path("y") + R"(","error":null}])");
  Reply deleted = bodies.call(app, "delete_items", {{"paths", {t.path("y")}}, {"permanent", true}});
  EXPECT_EQ(deleted.value, 1);
}

}  // namespace
}  // namespace bm::fsops
