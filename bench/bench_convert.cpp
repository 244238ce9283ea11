// Single-image conversion of large JPEGs to WebP (lossless) and PNG (fast
// compression) against `vips copy` and ImageMagick's `convert` at the same
// settings, on generated 6000 × 4000 photographs. Each image is converted
// by each contender in turn; the figure is the time per image, the ratio
// ours over theirs (below 1.0: faster). BM_BENCH_CONVERT_IMAGES sets the
// number of images (default 20).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "convert/convert_image.h"
#include "imaging/encode.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A photograph-like picture: smooth gradients with a little texture, so
// the JPEG is neither trivial nor noise.
std::string make_jpeg(uint32_t w, uint32_t h, int seed) {
  imaging::Image image = imaging::blank_image(w, h, imaging::PixelFormat::Rgb8);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = image.row(y);
    for (uint32_t x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      row[3 * x] = uint8_t(127 + 120 * std::sin(6 * fx + seed) * std::cos(4 * fy));
      row[3 * x + 1] = uint8_t(255 * fy * (0.5 + 0.5 * std::sin(40 * fx)));
      row[3 * x + 2] = uint8_t((x * 7 + y * 13 + seed * 31) % 256 / 4 + 160 * fx);
    }
  }
  return imaging::encode_jpeg(image, 90).value();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Contender {
  const char* name;
  // Converts `source` to `target`; true on success.
  std::function<bool(const fs::path& source, const fs::path& target)> run;
  double total = 0;
};

void race(const char* what, const char* extension, std::vector<Contender> contenders, const std::vector<fs::path>& sources,
          const fs::path& out) {
  for (size_t i = 0; i < sources.size(); ++i) {
    for (auto& c : contenders) {
      const fs::path target = out / (std::string(c.name) + "-" + std::to_string(i) + "." + extension);
      fs::remove(target);
      const auto start = Clock::now();
      if (!c.run(sources[i], target)) {
        std::fprintf(stderr, "%s: %s failed on %s\n", what, c.name, sources[i].c_str());
        return;
      }
      c.total += seconds_since(start);
      fs::remove(target);
    }
  }
  const double n = double(sources.size());
  const double ours = contenders[0].total / n;
  for (size_t k = 1; k < contenders.size(); ++k) {
    const double theirs = contenders[k].total / n;
    std::printf("%-34s ours %.2f s/image, %s %.2f s/image, ratio %.2f\n", what, ours, contenders[k].name, theirs,
                ours / theirs);
  }
}

}  // namespace

int main() {
  const char* count_env = std::getenv("BM_BENCH_CONVERT_IMAGES");
  const int count = count_env ? std::max(1, std::atoi(count_env)) : 20;
  const fs::path root = bm::bench::data_dir("bench-convert");
  const fs::path in = root / "in", out = root / "out";
  fs::create_directories(in);
  fs::create_directories(out);
  std::vector<fs::path> sources;
  for (int i = 0; i < count; ++i) {
    const fs::path path = in / ("photo-" + std::to_string(i) + ".jpg");
    if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << make_jpeg(6000, 4000, i);
    sources.push_back(path);
  }
  auto ours = [&](const char* format) {
    return [&, format](const fs::path& source, const fs::path& target) {
      auto written = bm::convert_one_image(read_file(source), target.parent_path().string(), target.stem().string(),
                                           format, {}, 90, {});
      return written.ok();
    };
  };
  auto tool = [](std::vector<std::string> head, std::vector<std::string> tail) {
    return [head, tail](const fs::path& source, const fs::path& target) {
      std::vector<std::string> argv = head;
      argv.push_back(source.string());
      for (const auto& t : tail) argv.push_back(t);
      argv.back() = argv.back().empty() ? target.string() : target.string() + argv.back();
      return bm::bench::run_program(argv);
    };
  };
  std::printf("converting %d JPEGs of 6000 x 4000\n", count);
  race("JPEG to WebP (lossless)", "webp",
       {{"ours", ours("webp")},
        {"vips", tool({"vips", "copy"}, {"[lossless]"})},
        {"convert", tool({"convert"}, {"-define", "webp:lossless=true", ""})}},
       sources, out);
  race("JPEG to PNG (zlib level 1)", "png",
       {{"ours", ours("png")},
        {"vips", tool({"vips", "copy"}, {"[compression=1]"})},
        {"convert", tool({"convert"}, {"-quality", "15", ""})}},
       sources, out);
  return 0;
}
