// Copy speed against the system's cp, measured in the same run on generated
// data in a folder under the build tree. The two run in turns for a number of
// rounds ($BM_BENCH_ROUNDS, default 7) and the medians count (page caches
// cannot be dropped here); the ratio is ours over cp's, so below 1.0 means
// faster. Both copies are compared with the source byte for byte after every
// round, and the machine's load is printed before and after.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

void print_load(const char* when) {
  auto load = bm::bench::capture_program({"uptime"});
  std::printf("load %s: %s", when, load ? load->c_str() : "unknown\n");
}

bool copy_with_fsops(const fs::path& src, const fs::path& dest_dir) {
  bm::JobHookFns hooks;
  std::atomic<bool> cancel{false};
  hooks.on_cancelled = [&cancel] { return cancel.load(std::memory_order_relaxed); };
  hooks.on_progress = [](std::string_view, const std::string&, uint64_t, uint64_t) {};
  // BM_BENCH_COPY_THREADS fixes the copies in flight (0: the engine's choice).
  bm::fsops::CopyOptions options;
  if (const char* threads = std::getenv("BM_BENCH_COPY_THREADS")) options.threads = std::atoi(threads);
  auto result = bm::fsops::copy_items({src.string()}, dest_dir.string(), bm::fsops::ConflictPolicy::Overwrite, hooks,
                                      options);
  if (!result.ok()) std::fprintf(stderr, "copy_items: %s\n", result.error().message.c_str());
  return result.ok();
}

void compare(const char* what, const fs::path& src, const fs::path& work, const char* cp_flag,
             double target, int rounds) {
  fs::path ours = work / "ours";
  fs::path theirs = work / "theirs";
  bool same = true;
  // Untimed, before each run: the previous copy must equal the source, then goes.
  auto check_and_clear = [&](const fs::path& dir) {
    fs::path copy = dir / src.filename();
    if (fs::exists(copy)) {
      std::vector<std::string> check{"cmp", "--", src.string(), copy.string()};
      if (fs::is_directory(src)) check = {"diff", "-r", "-q", "--no-dereference", "--", src.string(), copy.string()};
      same = run_program(check) && same;
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
  };
  std::vector<std::string> cp{"cp"};
  if (*cp_flag) cp.push_back(cp_flag);
  cp.push_back("--");
  cp.push_back(src.string());
  cp.push_back(theirs.string() + "/");
  auto [our_ms, cp_ms] = bm::bench::median_ms_in_turns(
      rounds, [&] { return copy_with_fsops(src, ours); }, [&] { return run_program(cp); },
      [&](bool ours_next) { check_and_clear(ours_next ? ours : theirs); });
  check_and_clear(ours);
  check_and_clear(theirs);
  fs::remove_all(work);
  double ratio = our_ms / cp_ms;
  std::printf("%-34s copy_items %.1f ms, cp %.1f ms (medians of %d), ratio %.3f (target <= %.2f) %s%s\n", what,
              our_ms, cp_ms, rounds, ratio, target, ratio <= target ? "met" : "NOT MET",
              same ? "" : ", COPY DIFFERS");
}

}  // namespace

// With the argument "small", only the many-small-files case runs.
int main(int argc, char** argv) {
  bool small_only = argc > 1 && std::string(argv[1]) == "small";
  fs::path root = bm::bench::data_dir("bench-data");
  fs::remove_all(root);
  fs::create_directories(root);
  int rounds = bm::bench::rounds_from_env(7);
  std::printf("bench_fsops_copy: data in %s\n", root.c_str());
  print_load("before");

  fs::path small = root / "small";
  make_small_files(small, 20000, 4096);
  compare("20,000 files of 4 KiB vs cp -r", small, root / "small-work", "-r", 0.4, rounds);
  fs::remove_all(root / "small-work");
  fs::remove_all(small);

  if (small_only) {
    fs::remove_all(root);
    print_load("after");
    return 0;
  }
  fs::path big = root / "big.bin";
  make_big_file(big, 1ull << 30);
  compare("one 1 GiB file vs cp", big, root / "big-work", "", 1.05, rounds);
  fs::remove_all(root);
  print_load("after");
  return 0;
}
