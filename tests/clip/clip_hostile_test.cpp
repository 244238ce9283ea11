// Documents built to make a careless reader hang or allocate without end
// answer their error quickly, in a child whose address space is capped.
#include <cstdio>
#include <ctime>

#include "clip/clip_fixture.h"
#include "support/child_process.h"

namespace clip::test {
namespace {

struct Hostile {
  const char* name;
  const char* error;  // what rendering answers
};

const Hostile kHostile[] = {
    {"hostile_shared_tree", "malformed clip data: layer 68 is placed in the layer tree more than once"},
    {"hostile_tile_4g", "malformed clip data: tile 0 declares 4294967295 bytes, more than a tile can hold"},
    {"hostile_canvas_2g", "unsupported: canvas of 2147483648x2147483648 is larger than this reader accepts"},
    {"hostile_offscreen_2g", "unsupported: offscreen of 2147483648x2147483648 is larger than this reader accepts"},
    {"hostile_view_layer", nullptr},  // refused by the database, in its own words
    {"hostile_many_layers", "unsupported: rendering needs more than 34359738368 pixel operations"},
};

// The processor time past which a refusal counts as a hang: far above what
// any of them takes (about a second for the many layers, on every thread
// together, more on a busy machine or in a sanitized build), far below what a
// reader that walked the document's claims would need. Speed is the bench's.
constexpr double kMostSeconds = 20.0;

TEST(ClipHostile, EachAnswersItsErrorFastInLittleMemory) {
  std::vector<std::string> files;
  for (const Hostile& h : kHostile) files.push_back(read_fixture(std::string(h.name) + ".clip"));
  const int status = bm::test::run_with_capped_memory(256, [&files] {
    int failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      // Processor time, which other work on the machine does not stretch.
      const std::clock_t start = std::clock();
      auto file = open_clip(files[i]);
      std::string answer = file.ok() ? error_text(render_clip(*file)) : file.error().display();
      if (file.ok()) (void)read_preview(*file);
      const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
      const bool right = kHostile[i].error ? answer == kHostile[i].error : answer.rfind("SQLite error: ", 0) == 0;
      if (!right || took > kMostSeconds) {
        std::fprintf(stderr, "%s: %s (%.3f s)\n", kHostile[i].name, answer.c_str(), took);
        ++failures;
      }
    }
    return failures == 0 ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "the reading child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a hostile document was not refused in time (see above)";
}

}  // namespace
}  // namespace clip::test
