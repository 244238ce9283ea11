// skp_mesh on a generated model of 200,000 faces (BM_SKP_FACES sets
// another count), written in the current and in the older format: the time
// from the file's bytes to the reply, and the peak resident memory of a
// process that does only that.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "models/models_skp.h"

namespace {

double run_once(const std::string& path, size_t& reply_size) {
  const auto started = std::chrono::steady_clock::now();
  bm::Reply reply = bm::skp_mesh(path);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (reply.is_error()) {
    std::fprintf(stderr, "skp_mesh failed: %s\n", reply.error.c_str());
    std::exit(1);
  }
  reply_size = reply.bytes.size();
  return seconds;
}

}  // namespace

int main() {
  const char* faces = std::getenv("BM_SKP_FACES");
  const std::string count = faces ? faces : "200000";
  for (const std::string kind : {"grid", "grid-legacy"}) {
    const std::string path =
        std::filesystem::temp_directory_path() / ("bench-skp-" + std::to_string(::getpid()) + "-" + kind + ".skp");
    const std::string make = std::string("python3 ") + BM_SOURCE_DIR + "/tests/models/make_skp.py " + kind + " " + path + " " + count;
    if (std::system(make.c_str()) != 0) return 1;
    std::printf("%s model: %s faces, %ju bytes\n", kind.c_str(), count.c_str(), uintmax_t(std::filesystem::file_size(path)));
    std::fflush(stdout);
    for (int round = 0; round < 3; ++round) {
      const pid_t child = fork();
      if (child == 0) {
        size_t size = 0;
        const double seconds = run_once(path, size);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("skp_mesh: %.3f s, reply %zu bytes, peak resident %.1f MiB\n", seconds, size, usage.ru_maxrss / 1024.0);
        std::fflush(stdout);
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
    }
    std::filesystem::remove(path);
  }
  return 0;
}
