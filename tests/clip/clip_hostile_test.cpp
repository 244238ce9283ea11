// Documents built to make a careless reader hang or allocate without end
// answer their error quickly, in a child whose address space is capped.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <fstream>

#include "clip/clip_fixture.h"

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
};

// Whole address space of this process now, in bytes.
uint64_t address_space() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

TEST(ClipHostile, EachAnswersItsErrorFastInLittleMemory) {
  std::vector<std::string> files;
  for (const Hostile& h : kHostile) files.push_back(read_fixture(std::string(h.name) + ".clip"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlim_t cap = address_space() + (256ull << 20);
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    int failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      // Processor time, which other work on the machine does not stretch.
      const std::clock_t start = std::clock();
      auto file = open_clip(files[i]);
      std::string answer = file.ok() ? error_text(render_clip(*file)) : file.error().display();
      if (file.ok()) (void)read_preview(*file);
      const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
      const bool right = kHostile[i].error ? answer == kHostile[i].error : answer.rfind("SQLite error: ", 0) == 0;
      if (!right || took > 1.0) {
        std::fprintf(stderr, "%s: %s (%.3f s)\n", kHostile[i].name, answer.c_str(), took);
        ++failures;
      }
    }
    _exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the reading child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a hostile document was not refused in time (see above)";
}

}  // namespace
}  // namespace clip::test
