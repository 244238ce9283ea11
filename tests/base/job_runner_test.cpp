// The job runner: registered while it runs, cancelled through the registry,
// progress events thinned but never losing the first, the completing and
// the last report, and only its own registry entry removed.
#include "base/job_runner.h"

#include <gtest/gtest.h>

#include "base/jobs.h"
#include "support/fake_app.h"

namespace bm {
namespace {

class JobRunner : public ::testing::Test {
 protected:
  JobRunner() { app.states().manage(jobs); }
  test::FakeApp app;
  std::shared_ptr<JobRegistry> jobs = std::make_shared<JobRegistry>();
  CommandContext ctx{app, "main"};
};

TEST_F(JobRunner, TheJobIsCancellableWhileItRunsAndGoneAfter) {
  Reply reply = run_job(ctx, "job-1", "copy", [&](const JobHooks& hooks) {
    EXPECT_TRUE(jobs->contains("job-1"));
    EXPECT_FALSE(hooks.cancelled());
    jobs->cancel("job-1");
    EXPECT_TRUE(hooks.cancelled());
    return Reply::fail("작업이 취소되었습니다");
  });
  EXPECT_EQ(reply.error, "작업이 취소되었습니다");
  EXPECT_FALSE(jobs->contains("job-1"));
}

TEST_F(JobRunner, ANewerJobUnderTheSameIdKeepsItsEntry) {
  CancelFlag newer;
  run_job(ctx, "job-1", "copy", [&](const JobHooks&) {
    newer = jobs->register_job("job-1");  // the page reused the id
    return Reply::ok();
  });
  EXPECT_TRUE(jobs->contains("job-1"));
  jobs->cancel("job-1");
  EXPECT_TRUE(newer->load());
}

TEST_F(JobRunner, ProgressKeepsTheFirstTheCompletingAndTheLastReport) {
  Reply reply = run_job(ctx, "job-2", "copy", [](const JobHooks& hooks) {
    for (uint64_t done = 1; done <= 50; ++done) hooks.progress("f" + std::to_string(done), done, 100);
    hooks.progress_of("move", "m", 1, 2);  // a new kind is sent at once
    hooks.progress("last", 99, 100);      // the last report always goes out
    return Reply::ok(7);
  });
  EXPECT_EQ(reply.value, 7);
  auto events = app.events_named("fileop-progress");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().dump(), R"({"jobId":"job-2","op":"copy","current":"f1","done":1,"total":100})");
  bool move_sent = false;
  for (const auto& e : events) move_sent = move_sent || (e["op"] == "move" && e["current"] == "m");
  EXPECT_TRUE(move_sent);
  EXPECT_EQ(events.back()["current"], "last");
  EXPECT_EQ(events.back()["op"], "copy");
  EXPECT_LE(events.size(), 53u);

  run_job(ctx, "job-3", "delete", [](const JobHooks& hooks) {
    hooks.progress("a", 1, 3);
    hooks.progress("c", 3, 3);  // completes the total: never held back
    return Reply::ok();
  });
  auto all = app.events_named("fileop-progress");
  EXPECT_EQ(all.back().dump(), R"({"jobId":"job-3","op":"delete","current":"c","done":3,"total":3})");
}

TEST_F(JobRunner, WithoutARegistryTheJobDoesNotStart) {
  test::FakeApp bare;
  CommandContext bare_ctx{bare, "main"};
  bool ran = false;
  Reply reply = run_job(bare_ctx, "job-1", "copy", [&](const JobHooks&) {
    ran = true;
    return Reply::ok();
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(reply.error, "작업 관리자가 준비되지 않았습니다");
}

}  // namespace
}  // namespace bm
