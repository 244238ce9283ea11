// Start-up figures of the real executable in its loopback host: the time
// from the process start to the first command answered, and the resident
// memory once it is idle.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/child_process.h"

namespace {

using namespace bm::test;

// Starts the real executable afresh for each measurement and reports through Google Benchmark.
// Constructing a Running makes a new home, starts the program on it and reads the address and
// token that requests need. Destroying it ends the program and waits for its exit before removing
// the home, so the program doesn't lose its files while running.
struct Running {
  Child child;
  LoopbackAddress address;
  std::string home;

  Running() : home(fresh_home(std::filesystem::temp_directory_path().string())) {
    child = start_child(BM_EXECUTABLE, {"--loopback-host"}, home);
    address = read_loopback_address(child);
  }
  ~Running() {
    if (child.pid > 0) {
      ::kill(child.pid, SIGTERM);
      wait_exit(child.pid);
    }
    ::close(child.out);
    ::close(child.err);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
};

// The clock starts before Running is built and stops at the answer, so making the home counts,
// while shutdown, at the end of the loop body, does not.
void StartToFirstCommand(benchmark::State& state) {
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    Running app;
    httplib::Client client("127.0.0.1", app.address.port);
    auto res = client.Post("/__bm/invoke/plugin:app%7Cversion", {{"X-BM-Token", app.address.token}},
                           "{}", "application/json");
    auto end = std::chrono::steady_clock::now();
    if (!res || res->body != R"({"ok":"0.186.0"})") {
      state.SkipWithError("the first command was not answered");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
}
BENCHMARK(StartToFirstCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void IdleResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    Running app;
    if (app.address.port == 0) {
      state.SkipWithError("the loopback host did not start");
      break;
    }
    // Lets start-up work settle before memory is read. The counter is assigned, not summed, which
    // fits the single iteration.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["VmRSS_KiB"] = static_cast<double>(resident_kib(app.child.pid));
  }
}
BENCHMARK(IdleResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
