// Rendering a generated CLIP document of 4000 x 3000 with 20 layers (mixed
// blend modes, masks, a clipped layer, one folder): the time to open it and
// to render it (best of three, wall and processor time), and the process's peak resident memory, once
// after opening and once after rendering. The document is made once by the
// test generator and kept in the data folder.
#include <sys/resource.h>

#include <chrono>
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
  double best = 1e30, best_cpu = 1e30;
  for (int round = 0; round < 3; ++round) {
    start = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    auto image = clip::render_clip(*file);
    if (!image) {
      std::fprintf(stderr, "%s\n", image.error().display().c_str());
      return 1;
    }
    best = std::min(best, seconds_since(start));
    best_cpu = std::min(best_cpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
  }
  std::printf("render 4000x3000, 20 layers: best %.3f s (processor time of all threads %.3f s), peak resident %ld MiB\n",
              best, best_cpu, peak_mib());
  return 0;
}
