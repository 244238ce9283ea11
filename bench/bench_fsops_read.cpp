// Speed of the local listing and size commands against the standard tools,
// measured in one run on data generated here:
//   list_dir of a 100,000-entry folder vs find -maxdepth 1 -printf (target <= 0.5),
//     and the command's own steps (reading, packed text) on their own
//   dir_size of a 200,000-file tree      vs du -sb                 (target <= 0.2)
// Each side is run several times on a warm cache and its best time is used;
// dir_size and du take turns for a number of rounds ($BM_BENCH_ROUNDS,
// default 9), their medians count and their answers must agree. The
// machine's load is printed before and after.
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "base/reply.h"
#include "fsops/fsops_breakdown.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_size.h"

extern char** environ;

namespace {

constexpr int rounds = 7;

std::pair<double, double> best_ms(const std::function<void()>& ours, const std::function<void()>& theirs) {
  return bm::bench::best_ms_in_turns(rounds, ours, theirs);
}

// Runs a tool with its output thrown away, as a shell redirect would.
void run_tool(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void make_empty_files(const std::string& dir, size_t count, const char* content = "") {
  std::filesystem::create_directories(dir);
  size_t len = std::char_traits<char>::length(content);
  for (size_t i = 0; i < count; ++i) {
    std::string p = dir + "/entry-" + std::to_string(i) + ".dat";
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    if (len) (void)!write(fd, content, len);
    close(fd);
  }
}

void report(const char* what, double ours, const char* tool, double theirs, double target) {
  double ratio = ours / theirs;
  std::printf("%-46s %8.1f ms | %-18s %8.1f ms | ratio %.2f", what, ours, tool, theirs, ratio);
  if (target > 0) {
    std::printf(" (target <= %.1f) %s\n", target, ratio <= target ? "met" : "NOT MET");
  } else {
    std::printf(" (comparison only)\n");
  }
}

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The listing as the command answers the pages: names and metadata read,
// then the packed text written; best and median of a few runs, each step on its own.
void report_command_steps(const std::string& folder) {
  constexpr int runs = 9;
  std::vector<double> reads, packs, totals;
  size_t bytes = 0, entries = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto listing = bm::fsops::list_folder(folder);
    if (!listing.ok()) {
      std::printf("%s\n", listing.message().c_str());
      return;
    }
    entries = listing.value().present_count();
    bm::Reply reply = bm::fsops::listing_reply(std::move(listing).value());
    reads.push_back(elapsed_ms(t0));
    auto t1 = std::chrono::steady_clock::now();
    bytes = reply.records->packed_text().size();
    packs.push_back(elapsed_ms(t1));
    totals.push_back(elapsed_ms(t0));
  }
  auto show = [](const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-44s best %7.1f ms | median %7.1f ms\n", what, ms.front(), ms[ms.size() / 2]);
  };
  std::printf("list_dir command, %zu entries, packed (%zu bytes):\n", entries, bytes);
  show("names and metadata", reads);
  show("packed text", packs);
  show("whole", totals);
}

uint64_t folder_size(const std::filesystem::path& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void print_load(const char* when) {
  auto load = bm::bench::capture_program({"uptime"});
  std::printf("load %s: %s", when, load ? load->c_str() : "unknown\n");
}

// dir_size against du -sb in turns; du's apparent size also counts the
// folders' own sizes, which are added to ours before comparing.
void dir_size_against_du(const std::string& tree, size_t folders) {
  uint64_t folder_bytes = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tree)) {
    if (e.is_directory()) folder_bytes += folder_size(e.path());
  }
  folder_bytes += folder_size(tree);
  uint64_t ours = 0, theirs = 0;
  int rounds = bm::bench::rounds_from_env(9);
  auto [size_ms, du_ms] = bm::bench::median_ms_in_turns(
      rounds, [&] { ours = bm::fsops::dir_size(tree); return true; },
      [&] {
        auto out = bm::bench::capture_program({"du", "-sb", "--", tree});
        if (out) theirs = std::strtoull(out->c_str(), nullptr, 10);
        return out.has_value();
      });
  report("dir_size 200,000 files in 420 folders (median)", size_ms, "du -sb", du_ms, 0.2);
  bool same = ours + folder_bytes == theirs;
  std::printf("  (%llu bytes in files, %zu folders; du -sb %llu) %s\n", static_cast<unsigned long long>(ours), folders,
              static_cast<unsigned long long>(theirs), same ? "answers agree" : "ANSWERS DIFFER");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {  // only the command's steps, on a folder given
    report_command_steps(argv[1]);
    return 0;
  }
  std::string base = std::string(BM_BUILD_DIR) + "/bench-fsops-read-XXXXXX";
  if (!mkdtemp(base.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  std::printf("generating data in %s ...\n", base.c_str());
  print_load("before");

  // BM_BENCH_ONLY=size runs the size comparison alone.
  const char* only = std::getenv("BM_BENCH_ONLY");
  bool size_only = only != nullptr && std::string(only) == "size";
  size_t listed = 0;
  if (!size_only) {
    std::string flat = base + "/flat";
    make_empty_files(flat, 100000);
    auto [list_text, find] = best_ms(
        [&] { listed = bm::fsops::entries_json_text(bm::fsops::list_dir(flat).value()).size(); },
        [&] { run_tool({"find", flat, "-maxdepth", "1", "-printf", "%s %T@ %m %p\n"}); });
    report("list_dir 100,000 entries, as JSON text", list_text, "find -maxdepth 1", find, 0.5);
    std::printf("  (%zu bytes of JSON)\n", listed);
    report_command_steps(flat);
  }

  std::string tree = base + "/tree";
  for (int a = 0; a < 20; ++a) {
    for (int b = 0; b < 20; ++b) {
      make_empty_files(tree + "/a" + std::to_string(a) + "/b" + std::to_string(b), 500, "x");
    }
  }
  auto du_tree = [&] { run_tool({"du", "-s", tree}); };
  dir_size_against_du(tree, 421);
  if (size_only) {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    print_load("after");
    return 0;
  }
  // No target for these two; the nearest standard tools show where they stand.
  auto [breakdown, du_again] = best_ms([&] { (void)bm::fsops::dir_breakdown(tree); }, du_tree);
  report("dir_breakdown of the same tree", breakdown, "du -s", du_again, 0);
  std::string half = base + "/half";
  std::filesystem::create_directories(half);
  for (int a = 0; a < 10; ++a) {
    std::filesystem::rename(tree + "/a" + std::to_string(a), half + "/a" + std::to_string(a));
  }
  auto [recursive, find_tree] = best_ms(
      [&] { listed = bm::fsops::entries_json_text(bm::fsops::list_dir_recursive(half).value()).size(); },
      [&] { run_tool({"find", half, "-printf", "%s %T@ %m %p\n"}); });
  report("list_dir_recursive 100,000 files, 210 folders", recursive, "find -printf", find_tree, 0);

  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  print_load("after");
  return 0;
}
