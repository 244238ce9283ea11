// Every job command over 3,000 files reports through the job runner: at most
// one `fileop-progress` event per 100 ms, plus the first and the last, and
// the last one saying the whole is done.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app/temp_env.h"
#include "base/job_runner.h"
#include "base/jobs.h"
#include "fsops/fsops.h"
#include "fsops/recording_table.h"
#include "support/fake_app.h"
#include "vfs/memory_fs.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"
#include "zipfs/zipfs.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 3000;

// Builds the same kFiles files twice, on disk under `many` and in the in-memory file system under
// /many. Command bodies go into `table`, so a test can call them by name without going through the
// handler.
class JobProgress : public ::testing::Test {
 protected:
  JobProgress() {
    app.states().manage(std::make_shared<JobRegistry>());
    register_fsops(table);
    register_zipfs(table);
    // File i holds its own number as text, so the contents are one to four bytes and the time goes
    // into the number of files, not their size.
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(source() / ("f" + std::to_string(i) + ".txt")) << i;
      remote.add_file("/many/f" + std::to_string(i) + ".txt", std::to_string(i));
    }
  }

  // Creates the folder on each call. create_directories does nothing for one that exists, so the
  // constructor can call this inside its loop.
  fs::path source() const {
    fs::path p = dir.path() / "many";
    fs::create_directories(p);
    return p;
  }
  std::string folder(const std::string& name) const {
    fs::create_directories(dir.path() / name);
    return (dir.path() / name).string();
  }

  Reply call(const std::string& name, const Json& args) {
    CommandContext ctx{app, "main"};
    return table.bodies.at(name)(ctx, Args(args));
  }

  test::TempDir dir;
  test::FakeApp app;
  test::RecordingTable table;
  vfs::test::MemoryFileSystem remote;
};

TEST_F(JobProgress, EveryJobCommandSendsAtMostOneEventPer100MsPlusFirstAndLast) {
  const std::string archive = (dir.path() / "many.zip").string();
  const Json many = Json::array({Json{{"path", "many"}, {"isDir", true}}});
  struct Row {
    std::string job;
    std::function<Reply()> run;
  };
  // The order matters, because rows use what earlier ones leave behind. `copy` fills `copied`,
  // which zip-add packs and `move` then takes away; zip-create writes the archive that zip-extract
  // reads and zip-add changes; `delete` removes what `move` produced. The lambdas also delay each
  // folder() call until its row runs.
  const std::vector<Row> rows = {
      {"copy", [&] { return call("copy_items", {{"jobId", "copy"}, {"sources", {source().string()}},
                                                {"destDir", folder("copied")}, {"onConflict", "overwrite"}}); }},
      {"zip-create", [&] { return call("zip_create", {{"jobId", "zip-create"}, {"archivePath", archive},
                                                      {"sources", {source().string()}}}); }},
      {"zip-extract", [&] { return call("zip_extract", {{"jobId", "zip-extract"}, {"archivePath", archive},
                                                        {"targets", many}, {"stripPrefix", ""},
                                                        {"destDir", folder("extracted")}, {"password", nullptr}}); }},
      {"zip-add", [&] { return call("zip_add", {{"jobId", "zip-add"}, {"archivePath", archive}, {"sources", {(dir.path() / "copied").string()}},
                                                {"inner", ""}, {"replace", true}}); }},
      {"remote", [&] {
         // Calls run_job directly instead of a command body, so that the source can be the
         // in-memory file system. A failed transfer becomes an error reply, which the loop below
         // then catches.
         CommandContext ctx{app, "main"};
         return run_job(ctx, "remote", "copy", [&](const JobHooks& hooks) {
           vfs::LocalFileSystem local;
           auto report = vfs::transfer_tree(remote, {{"/many", vfs::EntryKind::Folder}}, local, folder("downloaded"),
                                            vfs::TransferOptions{}, hooks);
           return report ? Reply::ok(report.value().files) : Reply::fail(report.message());
         });
       }},
      {"move", [&] { return call("move_items", {{"jobId", "move"}, {"sources", {(dir.path() / "copied" / "many").string()}},
                                                {"destDir", folder("moved")}, {"onConflict", "overwrite"}}); }},
      {"delete", [&] { return call("delete_items", {{"paths", {(dir.path() / "moved").string()}}, {"permanent", true}}); }},
  };
  for (const auto& row : rows) {
    auto begun = Clock::now();
    Reply reply = row.run();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun);
    // Stops the whole test on an error, since later rows would work on files that were not
    // produced.
    ASSERT_FALSE(reply.is_error()) << row.job << ": " << reply.error;
    std::vector<Json> events;
    // The app keeps the events of all rows run so far, so they are filtered by id. This needs each
    // row's `job` to equal the job id it passes.
    for (const auto& e : app.events_named("fileop-progress")) {
      if (e["jobId"] == row.job) events.push_back(e);
    }
    // The division drops the remainder: 250 ms allows 2 + 2 = 4 events, the added 2 being the
    // first and the last.
    const size_t allowed = static_cast<size_t>(took.count() / 100) + 2;
    EXPECT_LE(events.size(), allowed) << row.job << " took " << took.count() << " ms";
    // Every job but the delete (which runs without an id) is heard at least once.
    if (row.job != "delete") EXPECT_FALSE(events.empty()) << row.job;
    // back() on an empty vector is undefined, and the delete row may have no events.
    if (!events.empty()) {
      EXPECT_EQ(events.back()["done"], events.back()["total"]) << row.job;
    }
  }
}

}  // namespace
}  // namespace bm
