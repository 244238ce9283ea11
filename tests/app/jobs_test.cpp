/*
 * Checks that cancelling by id reaches the guard registered under it, that an unknown id is
 * ignored and not added, and that a progress event has a fixed JSON form.
 */
#include "base/jobs.h"

#include <gtest/gtest.h>

#include "support/fake_app.h"

namespace bm {
namespace {

TEST(JobRegistry, CancelReachesTheWorkersFlag) {
  JobRegistry jobs;
  JobGuard job(jobs, "job-1");
  EXPECT_FALSE(job.cancelled());
  jobs.cancel("job-1");
  EXPECT_TRUE(job.cancelled());
}

TEST(JobRegistry, CancellingAnUnknownIdIsNoError) {
  JobRegistry jobs;
  jobs.cancel("nobody");
  EXPECT_FALSE(jobs.contains("nobody"));
}

TEST(JobRegistry, AnOlderJobEndingKeepsTheNewerOneCancellable) {
  JobRegistry jobs;
  // Held by pointer so that reset() can end the older job while `second` is still registered under
  // the same id.
  auto first = std::make_unique<JobGuard>(jobs, "same");
  JobGuard second(jobs, "same");
  first.reset();  // the older job ends after the newer one registered
  ASSERT_TRUE(jobs.contains("same"));
  jobs.cancel("same");
  EXPECT_TRUE(second.cancelled());
}

TEST(JobRegistry, ProgressPayloadKeepsItsKeyOrder) {
  test::FakeApp app;
  emit_progress(app, "job-7", "copy", "/a/b", 3, 10);
  auto events = app.events_named("fileop-progress");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].dump(),
            R"({"jobId":"job-7","op":"copy","current":"/a/b","done":3,"total":10})");
}

}  // namespace
}  // namespace bm
