// 256-pixel thumbnails of generated 24-megapixel JPEGs: the thumbnail job of
// `thumb_get` (DCT-scaled decode, box resize, JPEG write, meta file) against
// vipsthumbnail, serially and with three at once (the image-thumbnail gate's
// permits; three vipsthumbnail processes for the other side). Each side runs
// a few times in turns and the best time counts; the ratio is ours over
// theirs, per image, so below 1.0 means faster. BM_BENCH_THUMB_IMAGES sets
// the number of pictures (default 12).
#include <turbojpeg.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "thumbs/thumbs_image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000, kBound = 256, kParallel = 3, kRounds = 3;

// A photograph-like picture: smooth gradients with noise, so that the
// entropy decoder has realistic work.
std::string make_photo(unsigned seed) {
  std::vector<uint8_t> px(size_t(kWidth) * kHeight * 3);
  std::mt19937 rng(seed);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = &px[size_t(y) * kWidth * 3];
    for (int x = 0; x < kWidth; ++x) {
      const unsigned noise = rng() & 15;
      row[x * 3] = uint8_t((x * 255 / kWidth + noise) & 255);
      row[x * 3 + 1] = uint8_t((y * 255 / kHeight + noise * 2) & 255);
      row[x * 3 + 2] = uint8_t(((x + y) / 40 + seed * 30 + noise) & 255);
    }
  }
  tjhandle tj = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, px.data(), kWidth, 0, kHeight, TJPF_RGB, &buffer, &size, TJSAMP_420, 90, 0);
  std::string out(reinterpret_cast<char*>(buffer), size);
  tjFree(buffer);
  tjDestroy(tj);
  return out;
}

std::vector<fs::path> photos(const fs::path& dir, int count) {
  fs::create_directories(dir);
  std::vector<fs::path> paths;
  for (int i = 0; i < count; ++i) {
    fs::path path = dir / ("photo" + std::to_string(i) + ".jpg");
    if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << make_photo(unsigned(i));
    paths.push_back(path);
  }
  return paths;
}

void fresh(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

// `workers` threads take the pictures in turn.
void ours(const std::vector<fs::path>& files, const fs::path& cache, int workers) {
  fresh(cache);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < files.size();) {
      bm::ThumbRequest request{files[i].string(), files[i].string(), 1, 2, kBound};
      auto result = bm::image_thumbnail(cache, request);
      if (!result) std::fprintf(stderr, "thumb: %s\n", result.message().c_str());
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
}

// `workers` vipsthumbnail processes, each on its share of the pictures, each
// single-threaded like one of our jobs.
void theirs(const std::vector<fs::path>& files, const fs::path& out, int workers) {
  fresh(out);
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string> argv = {"env", "VIPS_CONCURRENCY=1", "vipsthumbnail", "-s", std::to_string(kBound),
                                       "-o", (out / "%s.jpg[Q=85]").string()};
      for (size_t i = size_t(t); i < files.size(); i += size_t(workers)) argv.push_back(files[i].string());
      if (!bm::bench::run_program(argv)) std::fprintf(stderr, "vipsthumbnail failed\n");
    });
  }
  for (auto& t : threads) t.join();
}

}  // namespace

int main() {
  if (!bm::bench::run_program({"sh", "-c", "command -v vipsthumbnail >/dev/null"})) {
    std::printf("bench_thumbs: vipsthumbnail not found (package libvips-tools), skipped\n");
    return 0;
  }
  const char* env = std::getenv("BM_BENCH_THUMB_IMAGES");
  const int count = env ? std::max(1, std::atoi(env)) : 12;
  const fs::path root = bm::bench::data_dir("thumbs-data");
  const auto files = photos(root / "photos", count);
  for (int workers : {1, kParallel}) {
    auto [ours_ms, theirs_ms] = bm::bench::best_ms_in_turns(
        kRounds, [&] { ours(files, root / "ours", workers); }, [&] { theirs(files, root / "theirs", workers); });
    const double ratio = ours_ms / theirs_ms;
    std::printf("%d thumbnails of 6000x4000 JPEGs, %d at once: thumb_get %.1f ms/image, vipsthumbnail %.1f ms/image, "
                "ratio %.3f (goal <= 1.00) %s\n",
                count, workers, ours_ms / count, theirs_ms / count, ratio, ratio <= 1.0 ? "met" : "NOT MET");
  }
  fs::remove_all(root / "ours");
  fs::remove_all(root / "theirs");
  return 0;
}
