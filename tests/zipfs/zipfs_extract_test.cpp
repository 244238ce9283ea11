// Extraction: selections and the strip prefix, untrusted names, passwords,
// damaged data and cancellation leaving no partial file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "base/jobs.h"
#include "support/fake_app.h"
#include "zipfs/zipfs.h"
#include "zipfs_fixture.h"

namespace bm::zipfs {
namespace {

using test::fixture;
using test::read_file;
using test::tree_of;

// Cancels once the job has asked more than `after` times.
class CancelAfter final : public JobHooks {
 public:
  explicit CancelAfter(int after) : left_(after) {}
  bool cancelled() const override { return --left_ < 0; }
  void progress(std::string_view, uint64_t, uint64_t) const override {}

 private:
  mutable int left_;
};

class ZipExtract : public test::ZipTest {
 protected:
  std::string dest() const { return scratch_ / "out"; }
  Result<ZipReport> run(const std::string& archive, std::vector<Target> targets, std::string strip = "",
                       std::optional<std::string> password = std::nullopt, const JobHooks& hooks = no_job_hooks()) {
    return extract({fixture(archive), std::move(targets), std::move(strip), dest(), std::move(password)}, hooks);
  }
  std::string outcome(const Result<ZipReport>& r) { return r ? std::to_string(r.value().files) : r.message(); }
};

TEST_F(ZipExtract, FolderSelectionKeepsItsTree) {
  EXPECT_EQ(outcome(run("basic.zip", {{"docs", true}})), "3");
  EXPECT_EQ(tree_of(dest()), (std::set<std::string>{"docs", "docs/readme.txt", "docs/win.txt", "docs/sub",
                                                    "docs/sub/deep.txt"}));
  EXPECT_EQ(read_file(dest() + "/docs/readme.txt"), "read me\n");
}

TEST_F(ZipExtract, StripPrefixPlacesSelectionInDestination) {
  EXPECT_EQ(outcome(run("basic.zip", {{"docs/readme.txt", false}, {"docs/sub", true}, {"a/b/c.txt", false}}, "docs")),
            "3");
  // a/b/c.txt lies outside the prefix: it keeps its whole path.
  EXPECT_EQ(tree_of(dest()), (std::set<std::string>{"readme.txt", "sub", "sub/deep.txt", "a", "a/b", "a/b/c.txt"}));
}

TEST_F(ZipExtract, OddNamesZip64AndDuplicates) {
  struct Case {
    const char* archive;
    std::vector<Target> targets;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"names.zip",
       {{"caf\u00e9.txt", false}, {"\u255f\u2564\u2592\u2588.txt", false}, {"\ud55c\uae00-flagged.txt", false}},
       {{"caf\u00e9.txt", "cp437\n"},
        {"\u255f\u2564\u2592\u2588.txt", "euc-kr unflagged\n"},
        {"\ud55c\uae00-flagged.txt", "euc-kr with unicode path\n"}}},
      {"zip64.zip",
       {{"second.txt", false}},
       {{"second.txt", "second entry past the zip64 offset\nsecond entry past the zip64 offset\n"
                       "second entry past the zip64 offset\n"}}},
      // Of two entries with one name, the later one's data stays.
      {"dup.zip", {{"same.txt", false}}, {{"same.txt", "second\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    EXPECT_EQ(outcome(run(c.archive, c.targets)), std::to_string(c.files.size()));
    for (const auto& [name, text] : c.files) EXPECT_EQ(read_file(dest() + "/" + name), text);
    std::filesystem::remove_all(dest());
  }
}

TEST_F(ZipExtract, EmptySelectionWritesNothing) {
  EXPECT_EQ(outcome(run("basic.zip", {})), "0");
  EXPECT_FALSE(std::filesystem::exists(dest()));
}

TEST_F(ZipExtract, UntrustedNamesAreNeverWritten) {
  std::vector<Target> all;
  auto listing = list_archive(fixture("crafted.zip"));
  ASSERT_TRUE(listing.ok());
  for (const auto& entry : listing.value()) all.push_back({entry.path, entry.is_dir});
  auto report = run("crafted.zip", all);
  EXPECT_EQ(outcome(report), "2");
  // Each entry passed over is named, so that a move removes none of them;
  // so is the link entry, whose data did not become a file.
  ASSERT_TRUE(report);
  EXPECT_EQ(report.value().skipped, (std::vector<std::string>{"../x.txt", "abs.txt", "a/../../y.txt", "C:/z.txt",
                                                              std::string("nul\0name.txt", 12), "link"}));
  // The link entry is no link here: what came below it lies in a real folder.
  EXPECT_EQ(tree_of(dest()), (std::set<std::string>{"link", "link/evil.txt", "safe.txt"}));
  EXPECT_TRUE(std::filesystem::is_directory(dest() + "/link"));
  EXPECT_EQ(tree_of(scratch_.path()), (std::set<std::string>{"out", "out/link", "out/link/evil.txt", "out/safe.txt"}));
}

TEST_F(ZipExtract, AColonIsAnOrdinaryCharacterAndADriveLetterIsNot) {
  auto report = run("colon.zip", {{"notes 10:30.txt", false}, {"times", true}, {"D:/drive.txt", false}});
  EXPECT_EQ(outcome(report), "2");
  EXPECT_EQ(read_file(dest() + "/notes 10:30.txt"), "half past ten\n");
  EXPECT_EQ(read_file(dest() + "/times/a:b.txt"), "a colon\n");
  ASSERT_TRUE(report);
  EXPECT_EQ(report.value().skipped, (std::vector<std::string>{"D:/drive.txt"}));
  EXPECT_EQ(tree_of(dest()), (std::set<std::string>{"notes 10:30.txt", "times", "times/a:b.txt"}));
}

TEST_F(ZipExtract, NothingIsWrittenThroughALinkInTheDestination) {
  std::string outside = scratch_ / "outside";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(dest());
  std::filesystem::create_directory_symlink(outside, dest() + "/docs");
  auto report = run("basic.zip", {{"docs", true}});
  EXPECT_EQ(outcome(report), "0");
  EXPECT_TRUE(tree_of(outside).empty());
  // What was not placed is named, so that a move leaves it in the archive.
  ASSERT_TRUE(report);
  EXPECT_EQ(report.value().skipped, (std::vector<std::string>{"docs/readme.txt", "docs/win.txt", "docs/sub/deep.txt"}));
}

TEST_F(ZipExtract, PasswordsOfTraditionalAndAesEntries) {
  for (const char* archive : {"trad.zip", "aes128.zip", "aes256.zip"}) {
    SCOPED_TRACE(archive);
    EXPECT_EQ(outcome(run(archive, {{"secret.txt", false}})), "PASSWORD_REQUIRED");
    EXPECT_EQ(outcome(run(archive, {{"secret.txt", false}}, "", "wrong")), "PASSWORD_WRONG");
    EXPECT_FALSE(std::filesystem::exists(dest() + "/secret.txt"));
    // An encrypted entry that is not selected asks for nothing.
    EXPECT_EQ(outcome(run(archive, {{"open.txt", false}})), "1");
    EXPECT_EQ(outcome(run(archive, {{"secret.txt", false}, {"open.txt", false}}, "", "right")), "2");
    std::string expected;
    for (int i = 0; i < 50; ++i) expected += "top secret\n";
    EXPECT_EQ(read_file(dest() + "/secret.txt"), expected);
    EXPECT_EQ(read_file(dest() + "/open.txt"), "not secret\n");
    std::filesystem::remove_all(dest());
  }
}

// The header check of traditional encryption lets about one wrong password
// in 256 through: every wrong one must still answer PASSWORD_WRONG (the page
// asks again), never a damaged-data failure, and write nothing.
TEST_F(ZipExtract, EveryWrongPasswordIsToldWrong) {
  for (int i = 0; i < 1500; ++i) {
    std::string password = "w" + std::to_string(i);
    auto r = run("trad.zip", {{"secret.txt", false}}, "", password);
    ASSERT_EQ(outcome(r), "PASSWORD_WRONG") << password;
  }
  EXPECT_FALSE(std::filesystem::exists(dest() + "/secret.txt"));
}

TEST_F(ZipExtract, DamagedDataLeavesNoFile) {
  auto r = run("flipped.zip", {{"data.bin", false}});
  EXPECT_EQ(outcome(r), "'data.bin' 추출 실패: invalid Zip archive: Invalid checksum");
  EXPECT_TRUE(tree_of(dest()).empty());
  EXPECT_EQ(outcome(run("damaged_local.zip", {{"two.txt", false}})), "invalid Zip archive: Invalid local file header");
}

TEST_F(ZipExtract, CancellingInsideABigEntryLeavesNoPartialFile) {
  CancelAfter hooks(8);
  EXPECT_EQ(outcome(run("big.zip", {{"small.txt", false}, {"big.bin", false}}, "", std::nullopt, hooks)),
            "작업이 취소되었습니다");
  for (const auto& name : tree_of(dest())) EXPECT_EQ(name, "small.txt");
}

// A selection none of which is at the destination yet is written aside and
// moved into place whole: cancelled after its first file, nothing of it
// stands there, not even the hidden folder it was written in.
TEST_F(ZipExtract, ACancelledExtractionIntoANewPlaceLeavesNoTree) {
  CancelAfter hooks(3);  // the first file is whole, the second never starts
  EXPECT_EQ(outcome(run("basic.zip", {{"docs", true}}, "", std::nullopt, hooks)), "작업이 취소되었습니다");
  EXPECT_TRUE(tree_of(dest()).empty());
  EXPECT_EQ(outcome(run("basic.zip", {{"docs", true}})), "3");
  EXPECT_EQ(tree_of(dest()), (std::set<std::string>{"docs", "docs/readme.txt", "docs/win.txt", "docs/sub",
                                                    "docs/sub/deep.txt"}));
  // Into a place where the folder exists, the files join what is there.
  std::filesystem::remove(dest() + "/docs/readme.txt");
  test::write_file(dest() + "/docs/mine.txt", "kept");
  EXPECT_EQ(outcome(run("basic.zip", {{"docs", true}})), "3");
  EXPECT_EQ(read_file(dest() + "/docs/mine.txt"), "kept");
  EXPECT_EQ(read_file(dest() + "/docs/readme.txt"), "read me\n");
}

TEST_F(ZipExtract, AFolderWhereAFileGoesIsAnError) {
  std::filesystem::create_directories(dest() + "/top.txt");
  EXPECT_EQ(outcome(run("basic.zip", {{"top.txt", false}})), "'top.txt' 생성 실패: Is a directory (os error 21)");
}

class RecordingTable : public ModuleSetup {
 public:
  void add(std::string_view name, CommandBody body) override { bodies[std::string(name)] = body; }
  std::map<std::string, CommandBody> bodies;
};

TEST_F(ZipExtract, CommandReportsThroughTheJobRunner) {
  bm::test::FakeApp app;
  app.states().manage(std::make_shared<JobRegistry>());
  RecordingTable table;
  register_zipfs(table);
  CommandContext ctx{app, "main"};
  bm::Json args = {{"jobId", "j1"},
                   {"archivePath", fixture("basic.zip")},
                   {"targets", bm::Json::array({bm::Json{{"path", "docs"}, {"isDir", true}}})},
                   {"stripPrefix", ""},
                   {"destDir", dest()},
                   {"password", nullptr}};
  Reply reply = table.bodies.at("zip_extract")(ctx, Args(args));
  ASSERT_FALSE(reply.is_error()) << reply.error;
  EXPECT_EQ(reply.value, (bm::Json{{"files", 3}, {"skipped", bm::Json::array()}}));
  // The job runner thins the events: the first and the one that completes.
  auto events = app.events_named("fileop-progress");
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) {
    EXPECT_EQ(e["jobId"], "j1");
    EXPECT_EQ(e["op"], "extract");
    EXPECT_EQ(e["total"], 3);
  }
  EXPECT_EQ(events.back()["done"], 3);

  Reply listing = table.bodies.at("zip_list")(ctx, Args(bm::Json{{"archivePath", fixture("empty.zip")}}));
  EXPECT_EQ(listing.json_dump(), "[]");
}

}  // namespace
}  // namespace bm::zipfs
