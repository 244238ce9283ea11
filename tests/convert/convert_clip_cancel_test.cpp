// A CLIP document without a preview is rendered for its conversion; a cancel
// during the render ends the job at once as cancelled, with nothing written.
#include <gtest/gtest.h>

#include <atomic>

#include "convert/convert_fixture.h"
#include "convert/convert_sources.h"
#include "support/child_process.h"

namespace bm {
namespace {

TEST(ClipConversionCancel, StopsTheRenderAndLeavesNothing) {
  struct Case {
    uint64_t yes_after;  // questions answered no before the first yes
    bool cancelled;
  };
  // The job asks once before the document; the render once per tile of its
  // 64 layers of 16 tiles.
  const Case cases[] = {{1, true}, {300, true}, {~uint64_t(0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yes_after);
    test::TempDir dir;
    const std::string source = dir.path("long_render.clip");
    std::filesystem::copy_file(std::string(BM_CLIP_FIXTURES) + "/long_render.clip", source);
    auto run = test::run_capped(
        [&] {
          std::atomic<uint64_t> asked{0};
          JobHookFns hooks;
          hooks.on_cancelled = [&] { return ++asked > c.yes_after; };
          auto result = convert_images_job({source}, ImageJobOptions{EncodeOptions{"png", {}, 90}, false, {}}, hooks);
          const bool stopped = !result && result.error().code == kCancelledCode;
          // Each thread of the render (one per processor) may have asked once more.
          const uint64_t bound = c.yes_after + std::max(1u, std::thread::hardware_concurrency()) + 1;
          if (stopped == c.cancelled && (!c.cancelled || asked <= bound)) return 0;
          std::fprintf(stderr, "cancelled %d after %llu questions: %s\n", int(stopped), (unsigned long long)asked.load(),
                       result ? "done" : result.message().c_str());
          return 1;
        },
        512, std::chrono::seconds(60));
    EXPECT_TRUE(run.passed()) << run.describe();
    const std::vector<std::string> left = dir.names();
    if (c.cancelled) EXPECT_EQ(left, std::vector<std::string>{"long_render.clip"});
    else EXPECT_EQ(left.size(), 2u);
  }
}

}  // namespace
}  // namespace bm
