// How a render is run: the same pixels on any number of threads, a cancel
// that stops it within a tile per thread, and a bound on the work a
// document may ask for.
#include <atomic>

#include "clip/clip_fixture.h"
#include "support/child_process.h"

namespace clip::test {
namespace {

bool same_bytes(const std::vector<uint8_t>& got, const std::string& want) {
  return got.size() == want.size() &&
         std::equal(want.begin(), want.end(), got.begin(), [](char a, uint8_t b) { return uint8_t(a) == b; });
}

TEST(ClipRenderControl, SamePixelsOnAnyNumberOfThreads) {
  for (const char* name : {"layers", "modes"}) {
    const ClipFile file = open_ok(read_fixture(std::string(name) + ".clip"));
    const std::string expected = read_fixture(std::string(name) + ".rgba");
    for (unsigned threads : {1u, 2u, 5u, 16u}) {
      auto image = render_clip(file, RenderControl{nullptr, threads});
      ASSERT_TRUE(image.ok()) << name << ": " << error_text(image);
      EXPECT_TRUE(same_bytes(image->pixels, expected)) << name << " on " << threads << " threads";
    }
  }
  const ClipFile file = open_ok(read_fixture("long_render.clip"));
  auto one = render_clip(file, RenderControl{nullptr, 1});
  auto many = render_clip(file, RenderControl{nullptr, 8});
  ASSERT_TRUE(one.ok() && many.ok()) << error_text(one) << " / " << error_text(many);
  EXPECT_TRUE(one->pixels == many->pixels);
}

// The cancel is asked once per tile and band before its work: after it
// first answers yes, at most one more question per thread is in flight.
TEST(ClipRenderControl, CancelStopsWithinATilePerThread) {
  const std::string document = read_fixture("long_render.clip");
  constexpr unsigned kThreads = 4;
  constexpr uint64_t kNever = ~uint64_t(0);
  struct Case {
    uint64_t yes_after;  // questions answered no before the first yes
    const char* answer;
  };
  const Case cases[] = {{0, "cancelled: rendering was stopped"},
                        {40, "cancelled: rendering was stopped"},
                        {kNever, "(no error)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yes_after);
    auto run = bm::test::run_capped(
        [&] {
          const ClipFile file = open_ok(document);
          std::atomic<uint64_t> asked{0};
          auto image = render_clip(file, RenderControl{[&] { return ++asked > c.yes_after; }, kThreads});
          const std::string answer = error_text(image);
          // 64 layers of 16 tiles: every tile asks when nobody cancels.
          const bool bounded = c.yes_after == kNever ? asked >= 64 * 16 : asked <= c.yes_after + kThreads;
          if (answer == c.answer && bounded) return 0;
          std::fprintf(stderr, "answer %s after %llu questions\n", answer.c_str(), (unsigned long long)asked.load());
          return 1;
        },
        256, std::chrono::seconds(60));
    EXPECT_TRUE(run.passed()) << run.describe();
  }
}

TEST(ClipRenderControl, WorkPastTheBoundIsRefusedBeforeAnyPixel) {
  ClipLimits limits;
  limits.render_work = 1000;
  ClipFile file = open_ok(read_fixture("layers.clip"));
  file.limits = limits;
  std::atomic<int> asked{0};
  auto image = render_clip(file, RenderControl{[&] { return ++asked < 0; }, 2});
  EXPECT_EQ(error_text(image), "unsupported: rendering needs more than 1000 pixel operations");
  EXPECT_EQ(asked.load(), 0);
  // The default bound leaves room for large real documents.
  file.limits = ClipLimits{};
  EXPECT_TRUE(render_clip(file).ok());
}

}  // namespace
}  // namespace clip::test
