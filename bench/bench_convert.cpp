// Single-image conversion of large JPEGs to WebP (lossless) and PNG against
// `vips copy` at its default settings (WebP: Q 75, effort 4; PNG:
// compression 6), on generated 6000 × 4000 photographs. Each round converts
// every image once by each contender in turn (ours, then vips, then the next
// image), so load from elsewhere falls on both alike; the figure is the
// median time per image, the ratio ours over vips (below 1.0: faster). The
// two outputs of each image are decoded and compared pixel by pixel, and
// their sizes summed (the first round's), as speed bought with size shows there.
// BM_BENCH_CONVERT_IMAGES sets the number of images (default 4),
// BM_BENCH_ROUNDS the rounds (default 3). Without vips on PATH the
// comparison is skipped.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "convert/convert_image.h"
#include "imaging/decode.h"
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
  std::vector<double> seconds;
  uintmax_t bytes = 0;  // of the first round's outputs
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The pixels of an encoded picture as 8-bit RGBA, or nothing.
std::optional<std::vector<uint8_t>> pixels_of(const fs::path& path) {
  const std::string bytes = read_file(path);
  const auto format = imaging::sniff_format(bytes);
  if (!format) return std::nullopt;
  auto decoded = imaging::decode(*format, bytes);
  if (!decoded) return std::nullopt;
  return imaging::to_rgba8(decoded.value().image).pixels;
}

// Every image by every contender in turn, `rounds` times; false when a run
// fails or two outputs differ in a pixel.
bool race(const char* what, const char* extension, std::vector<Contender> contenders, const std::vector<fs::path>& sources,
          const fs::path& out, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < sources.size(); ++i) {
      std::vector<fs::path> targets;
      for (auto& c : contenders) {
        const fs::path target = out / (std::string(c.name) + "-" + std::to_string(i) + "." + extension);
        fs::remove(target);
        const auto start = Clock::now();
        if (!c.run(sources[i], target)) {
          std::fprintf(stderr, "%s: %s failed on %s\n", what, c.name, sources[i].c_str());
          return false;
        }
        c.seconds.push_back(seconds_since(start));
        if (round == 0) c.bytes += fs::file_size(target);
        targets.push_back(target);
      }
      if (round == 0) {
        const auto first = pixels_of(targets[0]);
        for (size_t k = 1; k < targets.size(); ++k) {
          const auto other = pixels_of(targets[k]);
          if (!first || first != other) {
            size_t differing = 0;
            int largest = 0;
            for (size_t b = 0; first && other && b < std::min(first->size(), other->size()); ++b) {
              const int d = std::abs(int((*first)[b]) - int((*other)[b]));
              differing += d != 0;
              largest = std::max(largest, d);
            }
            std::fprintf(stderr, "%s: %s and %s differ in pixels on %s (%zu bytes, by up to %d; sizes %zu / %zu)\n", what,
                         contenders[0].name, contenders[k].name, sources[i].c_str(), differing, largest,
                         first ? first->size() : 0, other ? other->size() : 0);
            return false;
          }
        }
      }
      for (const auto& target : targets) fs::remove(target);
    }
  }
  const double ours = median(contenders[0].seconds);
  for (size_t k = 1; k < contenders.size(); ++k) {
    const double theirs = median(contenders[k].seconds);
    std::printf("%-28s ours %.3f s/image, %s %.3f s/image, ratio %.2f (medians of %zu, pixels equal)\n", what, ours,
                contenders[k].name, theirs, ours / theirs, contenders[k].seconds.size());
    std::printf("%-28s sizes ours %.2f MB, %s %.2f MB, ratio %.4f\n", "", contenders[0].bytes / 1e6, contenders[k].name,
                contenders[k].bytes / 1e6, double(contenders[0].bytes) / double(contenders[k].bytes));
  }
  return true;
}

}  // namespace

int main() {
  const char* count_env = std::getenv("BM_BENCH_CONVERT_IMAGES");
  const int count = count_env ? std::max(1, std::atoi(count_env)) : 4;
  const int rounds = bm::bench::rounds_from_env(3);
  if (!bm::bench::run_program({"sh", "-c", "command -v vips >/dev/null"})) {
    std::printf("vips is not on PATH (Debian package libvips-tools): comparison skipped\n");
    return 0;
  }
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
      return written.ok() && written.value() == target.string();
    };
  };
  auto vips = [](const char* options) {
    return [options](const fs::path& source, const fs::path& target) {
      return bm::bench::run_program({"vips", "copy", source.string(), target.string() + options});
    };
  };
  std::printf("converting %d JPEGs of 6000 x 4000, %d rounds\n", count, rounds);
  const bool webp = race("JPEG to WebP (lossless)", "webp", {{"ours", ours("webp"), {}}, {"vips", vips("[lossless]"), {}}},
                         sources, out, rounds);
  const bool png = race("JPEG to PNG", "png", {{"ours", ours("png"), {}}, {"vips", vips(""), {}}}, sources, out, rounds);
  return webp && png ? 0 : 1;
}
