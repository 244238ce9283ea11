// A huge folder listed in parts, as a window lists it (list_in_parts: the
// first part answered, the rest sent as events), against find listing the
// same folder with the numbers we read:
//   find <dir> -maxdepth 1 -printf '%s %T@ %m %p\n'
// Folders of 100,000 and 1,000,000 empty files (or the counts given as
// arguments) are made once under $BM_BENCH_DIR, else bench-list-data beside
// this binary, and kept for the next run (delete the folder to free them).
// Ours and find take turns for $BM_BENCH_ROUNDS rounds (5); the medians
// count, and the names and sizes of both answers must agree. Then the steps
// of ours on their own: reading the parts, and reading and packing them.
// BM_BENCH_ONLY=steps measures the steps alone, BM_BENCH_ONLY=ours the whole
// of ours alone. The machine's load is
// printed before and after.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/reply.h"
#include "base/states.h"
#include "bench_support.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_list_stream.h"
#include "support/packed_listing.h"

namespace {

namespace fs = std::filesystem;

// The parts' texts as a window would get them; wait() returns once the last
// one is in.
class PartsApp : public bm::AppHandle {
 public:
  bm::StateStore& states() override { return states_; }
  bm::Runtime& runtime() override { return runtime_; }
  void emit(const std::string&, const bm::Json&) override {}
  void emit_text_to(const std::string&, const std::string&, const std::string& payload) override {
    std::lock_guard lock(mutex_);
    parts_.push_back(payload);
    if (payload.ends_with(",\"more\":false}}")) {
      done_ = true;
      ended_.notify_all();
    }
  }
  void run_on_main(std::function<void()> fn) override { fn(); }
  void exit(int) override {}
  void restart() override {}

  void wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return done_; });
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    done_ = false;
    return std::exchange(parts_, {});
  }

 private:
  bm::StateStore states_;
  bm::Runtime runtime_{2};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<std::string> parts_;
  bool done_ = false;
};

struct Listed {
  std::string name;
  uint64_t size = 0;
  bool operator<(const Listed& o) const { return name < o.name; }
  bool operator==(const Listed&) const = default;
};

// The whole listing in parts; the packed texts of all parts, first first.
std::vector<std::string> list_whole(PartsApp& app, const std::string& dir) {
  bm::Reply first = bm::fsops::list_in_parts(app, "main", "bench", dir);
  std::string first_text = first.records->packed_text();
  const bool more = !first_text.ends_with(",\"more\":false}");
  if (more) app.wait();
  std::vector<std::string> texts = app.take();
  texts.insert(texts.begin(), std::move(first_text));
  return texts;
}

std::vector<Listed> unpacked(const std::vector<std::string>& texts) {
  std::vector<Listed> out;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string part = texts[i];
    if (i > 0) {  // an event: {"listId", "index", "part": the packed part}
      part = bm::Json::parse(part)["part"].dump();
    }
    for (auto& r : bm::test::unpack_listing(part)) out.push_back({std::move(r.name), r.size});
  }
  return out;
}

std::vector<Listed> from_find(const std::string& text) {
  std::vector<Listed> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    size_t slash = line.rfind('/');
    Listed l{std::string(line.substr(slash + 1)), std::strtoull(line.data(), nullptr, 10)};
    out.push_back(std::move(l));
  }
  return out;
}

size_t entries_in(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

// A folder of `count` empty files, kept from an earlier run when it is whole.
std::string folder_of(size_t count) {
  fs::path dir = bm::bench::data_dir("bench-list-data") / ("flat-" + std::to_string(count));
  if (fs::exists(dir) && entries_in(dir) == count) return dir;
  std::printf("making %zu files in %s ...\n", count, dir.c_str());
  fs::create_directories(dir);
  for (size_t i = 0; i < count; ++i) {
    std::string p = dir / ("file" + std::to_string(i) + ".txt");
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  return dir;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Our steps alone: the parts read, then read and packed.
void report_steps(const std::string& dir, int rounds) {
  std::vector<double> reads, packs;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto parts = bm::fsops::FolderParts::open(dir);
    for (bool more = true; more;) more = parts.value()->next().more;
    reads.push_back(ms_since(t0));
    t0 = std::chrono::steady_clock::now();
    parts = bm::fsops::FolderParts::open(dir);
    for (bool more = true; more;) {
      bm::fsops::FolderParts::Part part = parts.value()->next();
      more = part.more;
      (void)bm::fsops::listing_part_reply(std::move(part.listing), more).records->packed_text();
    }
    packs.push_back(ms_since(t0));
  }
  std::printf("  steps: parts read %.1f ms, read and packed %.1f ms (medians)\n", median(reads), median(packs));
}

bool compare(size_t count, int rounds) {
  const std::string dir = folder_of(count);
  const char* only = std::getenv("BM_BENCH_ONLY");
  if (only && std::string(only) == "steps") {
    report_steps(dir, rounds);
    return true;
  }
  if (only && std::string(only) == "ours") {
    PartsApp app;
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      (void)list_whole(app, dir);
      ms.push_back(ms_since(t0));
    }
    std::printf("list_in_parts %zu entries %.1f ms (median)\n", count, median(ms));
    return true;
  }
  PartsApp app;
  std::vector<std::string> ours;
  std::string theirs;
  auto [ours_ms, find_ms] = bm::bench::median_ms_in_turns(
      rounds,
      [&] {
        ours = list_whole(app, dir);
        return true;
      },
      [&] {
        auto out = bm::bench::capture_program({"find", dir, "-maxdepth", "1", "-mindepth", "1", "-printf", "%s %T@ %m %p\n"});
        if (out) theirs = std::move(*out);
        return out.has_value();
      });
  std::vector<Listed> a = unpacked(ours), b = from_find(theirs);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  const bool same = a == b && a.size() == count;
  std::printf("list_in_parts %zu entries, %zu parts   %8.1f ms | find -maxdepth 1 -printf %8.1f ms | ratio %.2f | %s\n",
              count, ours.size(), ours_ms, find_ms, ours_ms / find_ms, same ? "answers agree" : "ANSWERS DIFFER");
  report_steps(dir, rounds);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
  if (counts.empty()) counts = {100000, 1000000};
  const int rounds = bm::bench::rounds_from_env(5);
  std::printf("load before: %s\n", bm::bench::load_average().c_str());
  bool ok = true;
  for (size_t count : counts) ok = compare(count, rounds) && ok;
  std::printf("load after: %s\n", bm::bench::load_average().c_str());
  return ok ? 0 : 1;
}
