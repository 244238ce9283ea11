// Rendering a generated CLIP document of 4000 x 3000 with 20 layers (mixed
// blend modes, masks, a clipped layer, one folder): the time to open it and
// to render it on every processor, against the same render on one thread,
// in alternating rounds (medians of wall and processor time; the two
// pictures must be equal byte for byte), and the process's peak resident
// memory, once after opening and once after rendering. BM_BENCH_ROUNDS sets
// the rounds (default 3). The document is made once by the test generator
// and kept in the data folder.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench_support.h"
#include "clip/clip_file.h"
#include "clip/clip_render.h"

namespace {

namespace fs = std::filesystem;

long peak_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const fs::path dir = bm::bench::data_dir("bench_clip_data");
  const fs::path document = dir / "bench_4000x3000.clip";
  if (!fs::exists(document) &&
      !bm::bench::run_program({"python3", BM_CLIP_GENERATOR, "bench", dir.string()})) {
    std::fprintf(stderr, "cannot generate the document\n");
    return 1;
  }
  std::ifstream in(document, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  std::printf("document: %.1f MiB\n", double(data.size()) / (1 << 20));

  auto start = std::chrono::steady_clock::now();
  auto file = clip::open_clip(data);
  if (!file) {
    std::fprintf(stderr, "%s\n", file.error().display().c_str());
    return 1;
  }
  std::printf("open: %.3f s, peak resident %ld MiB\n", seconds_since(start), peak_mib());
  struct Side {
    const char* name;
    unsigned threads;
    std::vector<double> wall, cpu;
    std::vector<uint8_t> pixels;
  };
  Side sides[] = {{"every processor", 0, {}, {}, {}}, {"one thread", 1, {}, {}, {}}};
  const int rounds = bm::bench::rounds_from_env(3);
  for (int round = 0; round < rounds; ++round) {
    for (Side& side : sides) {
      start = std::chrono::steady_clock::now();
      const std::clock_t cpu = std::clock();
      auto image = clip::render_clip(*file, clip::RenderControl{nullptr, side.threads});
      if (!image) {
        std::fprintf(stderr, "%s\n", image.error().display().c_str());
        return 1;
      }
      side.wall.push_back(seconds_since(start));
      side.cpu.push_back(double(std::clock() - cpu) / CLOCKS_PER_SEC);
      if (side.pixels.empty()) side.pixels = std::move(image->pixels);
    }
  }
  if (sides[0].pixels != sides[1].pixels) {
    std::fprintf(stderr, "the renders on every processor and on one thread differ\n");
    return 1;
  }
  for (Side& side : sides) {
    std::printf("render 4000x3000, 20 layers, %s: median %.3f s (processor time of all threads %.3f s)\n", side.name,
                median(side.wall), median(side.cpu));
  }
  std::printf("pictures equal; %u processors; peak resident %ld MiB\n", std::max(1u, std::thread::hardware_concurrency()),
              peak_mib());
  return 0;
}
