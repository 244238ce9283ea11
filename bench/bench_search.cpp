// Speed of file search against the standard tools, in one run on a tree of
// 200,000 files generated here (20 x 20 folders of 500 small text files):
//   name search (a glob mask)          vs find -name        (target <= 1.0)
//   content search (a word, exact)     vs rg -uuu -l        (target <= 1.0)
//   content search, ignoring case      vs rg -uuu -l -i     (comparison only)
// Each pair runs in alternating rounds on a warm cache (BM_BENCH_ROUNDS,
// default 5) and the medians count; the hit lists must be the same files.
// The search runs as the command does: one walk on one thread, contents read
// and matched by its pool, hits turned into events (gathered here instead of
// sent).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "search/search_walk.h"
#include "support/fake_app.h"

extern char** environ;

namespace {

std::pair<double, double> median_ms(const std::function<void()>& ours, const std::function<void()>& theirs) {
  static const int rounds = bm::bench::rounds_from_env(5);
  return bm::bench::median_ms_in_turns(
      rounds, [&] { return ours(), true; }, [&] { return theirs(), true; });
}

// The paths a tool printed, one a line, sorted.
std::vector<std::string> tool_paths;

// Runs a tool with its output kept in `tool_paths`; answers the lines.
size_t run_tool(std::vector<std::string> argv) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return 0;
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid;
  size_t lines = 0;
  std::string output;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    ::close(pipe_fds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    int status;
    waitpid(pid, &status, 0);
  } else {
    ::close(pipe_fds[1]);
  }
  ::close(pipe_fds[0]);
  posix_spawn_file_actions_destroy(&actions);
  tool_paths.clear();
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    tool_paths.push_back(output.substr(start, end - start));
  }
  std::sort(tool_paths.begin(), tool_paths.end());
  return lines;
}

// Keeps the hits' paths instead of sending events.
class CountingApp : public bm::test::FakeApp {
 public:
  void emit(const std::string& event, const bm::Json& payload) override {
    if (event != "search-hit") return;
    for (const auto& hit : payload["hits"]) paths.push_back(hit["path"].get<std::string>());
  }
  std::vector<std::string> paths;
};

// The paths of the last search's hits, sorted.
std::vector<std::string> our_paths;

size_t search(const std::string& root, bm::search::SearchOptions options) {
  CountingApp app;
  bm::search::SearchJob job;
  job.id = "bench";
  job.root = root;
  job.options = options;
  job.criteria = bm::search::compile_criteria(options).value();
  job.cancel = std::make_shared<std::atomic<bool>>(false);
  bm::search::run_search(app, std::move(job));
  our_paths = std::move(app.paths);
  std::sort(our_paths.begin(), our_paths.end());
  return our_paths.size();
}

// Prose-like lines; every 97th file holds the word searched for.
void make_tree(const std::string& root) {
  const std::string filler =
      "The quick brown fox jumps over the lazy dog while the panel lists the folder.\n"
      "Search walks every entry, tests its name, then reads the content when asked.\n";
  size_t n = 0;
  for (int a = 0; a < 20; ++a) {
    for (int b = 0; b < 20; ++b) {
      std::string dir = root + "/a" + std::to_string(a) + "/b" + std::to_string(b);
      std::filesystem::create_directories(dir);
      for (int i = 0; i < 500; ++i, ++n) {
        std::string name = dir + "/note-" + std::to_string(i) + (i % 10 == 0 ? ".log" : ".txt");
        std::string body = filler + filler;
        if (n % 97 == 0) body += "a Needlework line\n";
        body += filler;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        (void)!::write(fd, body.data(), body.size());
        ::close(fd);
      }
    }
  }
}

void report(const char* what, double ours, const char* tool, double theirs, double target, size_t hits,
            size_t tool_hits) {
  double ratio = ours / theirs;
  std::printf("%-40s %8.1f ms | %-16s %8.1f ms | ratio %.2f", what, ours, tool, theirs, ratio);
  if (target > 0) {
    std::printf(" (target <= %.1f) %s", target, ratio <= target ? "met" : "NOT MET");
  } else {
    std::printf(" (comparison only)");
  }
  std::printf("  [hits %zu / %zu%s]\n", hits, tool_hits, our_paths == tool_paths ? ", same files" : ", FILES DIFFER");
}

}  // namespace

int main() {
  // The tree is kept between runs: making 200,000 files takes a while.
  const std::filesystem::path base = bm::bench::data_dir("bench-search-data");
  const std::string tree = (base / "tree").string();
  const std::filesystem::path made = base / "complete";
  if (!std::filesystem::exists(made)) {
    std::printf("generating 200,000 files in %s ...\n", tree.c_str());
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    make_tree(tree);
    std::FILE* marker = std::fopen(made.c_str(), "w");
    if (marker != nullptr) std::fclose(marker);
  }

  size_t ours_hits = 0, tool_hits = 0;
  bm::search::SearchOptions by_name;
  by_name.name = "*-7?.log";
  auto [name_ms, find_ms] = median_ms([&] { ours_hits = search(tree, by_name); },
                                    [&] { tool_hits = run_tool({"find", tree, "-name", "*-7?.log"}); });
  report("name search, glob mask", name_ms, "find -name", find_ms, 1.0, ours_hits, tool_hits);

  bm::search::SearchOptions by_text;
  by_text.text = "Needlework";
  by_text.case_sensitive = true;
  auto [text_ms, rg_ms] = median_ms([&] { ours_hits = search(tree, by_text); },
                                  [&] { tool_hits = run_tool({"rg", "-uuu", "-l", "Needlework", tree}); });
  report("content search, exact", text_ms, "rg -uuu -l", rg_ms, 1.0, ours_hits, tool_hits);

  by_text.case_sensitive = false;
  by_text.text = "needlework";
  auto [folded_ms, rg_i_ms] = median_ms([&] { ours_hits = search(tree, by_text); },
                                      [&] { tool_hits = run_tool({"rg", "-uuu", "-l", "-i", "needlework", tree}); });
  report("content search, any case", folded_ms, "rg -uuu -l -i", rg_i_ms, 0, ours_hits, tool_hits);

  auto [single_ms, rg_j1_ms] = median_ms(
      [&] { ours_hits = search(tree, by_text); },
      [&] { tool_hits = run_tool({"rg", "-uuu", "-l", "-i", "-j1", "needlework", tree}); });
  report("content search, any case, one thread", single_ms, "rg ... -j1", rg_j1_ms, 0, ours_hits, tool_hits);
  return 0;
}
