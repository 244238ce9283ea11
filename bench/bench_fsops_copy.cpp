// Copy speed against the system's cp, measured in the same run on generated
// data in a folder under the build tree. Each side runs a few times and the
// best time counts (page caches cannot be dropped here); the ratio is ours
// over cp's, so below 1.0 means faster.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "fsops/fsops_write.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;

void fill_random(std::vector<char>& buffer, std::mt19937_64& rng) {
  auto* words = reinterpret_cast<uint64_t*>(buffer.data());
  for (size_t i = 0; i < buffer.size() / 8; ++i) words[i] = rng();
}

void make_small_files(const fs::path& root, int count, size_t size) {
  std::mt19937_64 rng(42);
  std::vector<char> buffer(size);
  for (int i = 0; i < count; ++i) {
    fs::path dir = root / ("d" + std::to_string(i / 200));
    if (i % 200 == 0) fs::create_directories(dir);
    fill_random(buffer, rng);
    std::ofstream(dir / ("f" + std::to_string(i) + ".bin"), std::ios::binary).write(buffer.data(), buffer.size());
  }
}

void make_big_file(const fs::path& path, uint64_t size) {
  std::mt19937_64 rng(7);
  std::vector<char> buffer(8u << 20);
  std::ofstream out(path, std::ios::binary);
  for (uint64_t written = 0; written < size; written += buffer.size()) {
    fill_random(buffer, rng);
    out.write(buffer.data(), buffer.size());
  }
}

using bm::bench::run_program;

double best_seconds(const std::function<bool()>& run, const std::function<void()>& reset) {
  return bm::bench::best_seconds(kRuns, run, reset);
}

bool copy_with_fsops(const fs::path& src, const fs::path& dest_dir) {
  bm::JobHookFns hooks;
  std::atomic<bool> cancel{false};
  hooks.on_cancelled = [&cancel] { return cancel.load(std::memory_order_relaxed); };
  hooks.on_progress = [](std::string_view, const std::string&, uint64_t, uint64_t) {};
  auto result = bm::fsops::copy_items({src.string()}, dest_dir.string(), bm::fsops::ConflictPolicy::Overwrite, hooks);
  if (!result.ok()) std::fprintf(stderr, "copy_items: %s\n", result.error().message.c_str());
  return result.ok();
}

void compare(const char* what, const fs::path& src, const fs::path& work, const char* cp_flag,
             double target) {
  fs::path ours = work / "ours";
  fs::path theirs = work / "theirs";
  auto reset = [&] {
    fs::remove_all(ours);
    fs::remove_all(theirs);
    fs::create_directories(ours);
    fs::create_directories(theirs);
  };
  std::vector<std::string> cp{"cp"};
  if (*cp_flag) cp.push_back(cp_flag);
  cp.push_back("--");
  cp.push_back(src.string());
  cp.push_back(theirs.string() + "/");
  double cp_time = best_seconds([&] { return run_program(cp); }, reset);
  double our_time = best_seconds([&] { return copy_with_fsops(src, ours); }, reset);
  // Untimed: the last copy must equal the source.
  bool same = run_program({"diff", "-r", "-q", "--", src.string(), (ours / src.filename()).string()});
  reset();
  double ratio = our_time / cp_time;
  std::printf("%-34s copy_items %.3f s, cp %.3f s, ratio %.3f (target <= %.2f) %s%s\n", what, our_time,
              cp_time, ratio, target, ratio <= target ? "met" : "NOT MET", same ? "" : ", COPY DIFFERS");
}

}  // namespace

int main() {
  fs::path root = bm::bench::data_dir("bench-data");
  fs::remove_all(root);
  fs::create_directories(root);
  std::printf("bench_fsops_copy: data in %s, best of %d runs\n", root.c_str(), kRuns);

  fs::path small = root / "small";
  make_small_files(small, 20000, 4096);
  compare("20,000 files of 4 KiB vs cp -r", small, root / "small-work", "-r", 1.0);
  fs::remove_all(root / "small-work");
  fs::remove_all(small);

  fs::path big = root / "big.bin";
  make_big_file(big, 1ull << 30);
  compare("one 1 GiB file vs cp", big, root / "big-work", "", 1.05);
  fs::remove_all(root);
  return 0;
}
