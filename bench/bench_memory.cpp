// Resident memory of the real executable (loopback host) before and after
// large requests: 40 copy_items calls of 100,000 sources each, four at a
// time, every clash skipped, so the requests, their undo lists and answers
// are large while no data moves. The figure after must stay near the one
// before: memory freed by the jobs goes back to the system.
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "support/child_process.h"

namespace {

using namespace bm::test;

constexpr int kCalls = 40;
constexpr int kAtOnce = 4;
constexpr int kSources = 100000;
constexpr int kFiles = 1000;  // the sources cycle through these

std::string copy_request(const std::string& home) {
  std::vector<std::string> sources;
  sources.reserve(kSources);
  for (int i = 0; i < kSources; ++i) sources.push_back(home + "/src/file-" + std::to_string(i % kFiles));
  bm::Json args = {{"jobId", "bench"}, {"sources", sources}, {"destDir", home + "/dst"}, {"onConflict", "skip"}};
  return args.dump();
}

}  // namespace

// An executable to measure may be named (another build, for comparison),
// followed by NAME=VALUE settings of its environment.
int main(int argc, char** argv) {
  const std::string executable = argc > 1 ? argv[1] : BM_EXECUTABLE;
  const std::vector<std::string> env(argv + std::min(argc, 2), argv + argc);
  std::string home = fresh_home(std::filesystem::temp_directory_path().string());
  for (const char* dir : {"/src", "/dst"}) std::filesystem::create_directories(home + dir);
  for (int i = 0; i < kFiles; ++i) {
    for (const char* dir : {"/src/file-", "/dst/file-"}) std::ofstream(home + dir + std::to_string(i)) << i;
  }
  Child child = start_child(executable, {"--loopback-host"}, home, env);
  LoopbackAddress at = read_loopback_address(child);
  if (at.port <= 0) {
    std::fprintf(stderr, "bench_memory: the executable did not start\n");
    return 1;
  }
  const std::string body = copy_request(home);
  httplib::Client warm("127.0.0.1", at.port);
  warm.Post("/__bm/invoke/plugin:app%7Cversion", {{"X-BM-Token", at.token}}, "{}", "application/json");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = resident_kib(child.pid);

  int failed = 0;
  long peak = 0;
  for (int done = 0; done < kCalls; done += kAtOnce) {
    std::vector<std::thread> calls;
    std::vector<bool> ok(kAtOnce);
    for (int i = 0; i < kAtOnce; ++i) {
      calls.emplace_back([&, i] {
        httplib::Client client("127.0.0.1", at.port);
        client.set_read_timeout(300, 0);
        auto res = client.Post("/__bm/invoke/copy_items", {{"X-BM-Token", at.token}}, body, "application/json");
        ok[i] = res && res->status == 200 && res->body.rfind(R"({"ok":)", 0) == 0;
      });
    }
    for (auto& c : calls) c.join();
    for (bool b : ok) failed += b ? 0 : 1;
    peak = std::max(peak, resident_kib(child.pid));
  }
  // Idle for a few seconds, as after a user's large operation.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  long after = resident_kib(child.pid);
  std::printf("bench_memory: %d copy_items calls of %d sources (%d at once): resident %.1f MB before, "
              "%.1f MB peak seen, %.1f MB after%s\n",
              kCalls, kSources, kAtOnce, before / 1024.0, peak / 1024.0, after / 1024.0,
              failed != 0 ? " (some calls failed)" : "");

  ::kill(child.pid, SIGTERM);
  wait_exit(child.pid);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return failed == 0 ? 0 : 1;
}
