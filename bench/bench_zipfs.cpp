// ZIP listing, extraction and creation against Info-ZIP and bsdtar, measured
// in the same run on generated data under the build tree; the ratio is ours
// over theirs, so below 1.0 means faster. Listing 100,000 entries and
// extracting 20,000 small files run in alternating rounds (BM_BENCH_ROUNDS,
// default 5) and their medians count, with the answers compared (listings
// in order, extracted trees byte for byte); the other cases take the best of
// a few runs. BM_BENCH_ZIP_MB shrinks the large case (default 1024).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "support/packed_listing.h"
#include "zipfs/zipfs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;

// Writes `count` files, 500 to a folder: file 1234 becomes d2/f1234.bin. With `random` each file
// holds `size` bytes from the generator; without it `size` only sets the buffer's first length,
// and the content is one short numbered line.
void make_files(const fs::path& root, int count, size_t size, bool random) {
  // The fixed seed makes every run write the same bytes, so timings from different runs stay
  // comparable.
  std::mt19937_64 rng(42);
  std::vector<char> buffer(size, 'a');
  for (int i = 0; i < count; ++i) {
    fs::path dir = root / ("d" + std::to_string(i / 500));
    // The folder is made when its first file comes up (0, 500, 1000 and so on); the files after it
    // rely on that.
    if (i % 500 == 0) fs::create_directories(dir);
    if (random) {
      // Fills whole 8-byte words; main's 16 MiB size divides evenly, while a shorter tail would
      // keep its 'a' bytes. The generator runs on from file to file, so the files differ from each
      // other.
      for (size_t k = 0; k + 8 <= buffer.size(); k += 8) *reinterpret_cast<uint64_t*>(&buffer[k]) = rng();
    } else {
      std::string text = "small file number " + std::to_string(i) + "\n";
      buffer.assign(text.begin(), text.end());
    }
    std::ofstream(dir / ("f" + std::to_string(i) + ".bin"), std::ios::binary).write(buffer.data(), buffer.size());
  }
}

using bm::bench::run_program;

// Both sides of a comparison go through here, so they get the same number of tries.
double best_seconds(const std::function<bool()>& run, const std::function<void()>& reset) {
  return bm::bench::best_seconds(kRuns, run, reset);
}

// Takes seconds: 1.5 against 2.0 prints ratio 0.750 and "met"; a ratio of exactly 1.0 is also
// "met".
void report(const char* what, const char* ours_name, double ours, const char* theirs_name, double theirs) {
  double ratio = ours / theirs;
  std::printf("%-44s %s %.3f s, %s %.3f s, ratio %.3f (goal <= 1.00) %s\n", what, ours_name, ours, theirs_name,
              theirs, ratio, ratio <= 1.0 ? "met" : "NOT MET");
}

// Times the tool and then our extraction on the same archive, each into an emptied `out`. The
// tool's command names no destination, so it is run with `out` as its folder.
void compare_extraction(const char* what, const fs::path& archive, const fs::path& work,
                        const std::vector<std::string>& tool, const char* tool_name) {
  fs::path out = work / "out";
  auto reset = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };
  // Only paths without a '/' become targets: "small" is taken and "small/d0" passed over, so the
  // comparison counts on a folder target bringing its contents along.
  std::vector<bm::zipfs::Target> all;
  auto listing = bm::zipfs::list_archive(archive.string());
  for (const auto& entry : listing.value()) {
    if (entry.path.find('/') == std::string::npos) all.push_back({entry.path, entry.is_dir});
  }
  std::vector<std::string> command = tool;
  double theirs = best_seconds([&] { return run_program(command, out); }, reset);
  double ours = best_seconds(
      [&] {
        auto done = bm::zipfs::extract({archive.string(), all, "", out.string(), std::nullopt}, bm::no_job_hooks());
        if (!done) std::fprintf(stderr, "extract: %s\n", done.message().c_str());
        return done.ok();
      },
      reset);
  fs::remove_all(out);
  report(what, "zip_extract", ours, tool_name, theirs);
}

void compare_creation(const char* what, const fs::path& source, const fs::path& work) {
  fs::path ours = work / "ours.zip";
  fs::path theirs = work / "theirs.zip";
  // Both archives must be gone before each try: zip updates an archive that already exists, which
  // is other work than creating one.
  auto reset = [&] {
    fs::remove(ours);
    fs::remove(theirs);
  };
  // zip runs from the parent folder with the bare folder name, so its entries start at that name
  // and not at the full path.
  double zip_time = best_seconds(
      [&] { return run_program({"zip", "-q", "-r", "-6", theirs.string(), source.filename().string()}, source.parent_path()); },
      reset);
  double our_time = best_seconds(
      [&] {
        auto done = bm::zipfs::create(ours.string(), {source.string()}, bm::no_job_hooks());
        if (!done) std::fprintf(stderr, "create: %s\n", done.message().c_str());
        return done.ok();
      },
      reset);
  // The last try leaves an archive behind; this removes it before the next case uses the same
  // folder.
  reset();
  report(what, "zip_create", our_time, "zip -r -6", zip_time);
}

// Takes milliseconds and prints seconds: 120 against 200 gives 0.120 s, 0.200 s and ratio 0.600. A
// time of 0 for our side is "NOT MET" although its ratio would be 0. `same` is printed beside the
// verdict and does not change it.
void report_median(const char* what, const char* ours_name, double ours_ms, const char* theirs_name,
                   double theirs_ms, bool same) {
  double ratio = ours_ms / theirs_ms;
  std::printf("%-44s %s %.3f s, %s %.3f s, ratio %.3f (goal <= 1.00) %s, %s\n", what, ours_name, ours_ms / 1000,
              theirs_name, theirs_ms / 1000, ratio, ratio <= 1.0 && ours_ms > 0 ? "met" : "NOT MET",
              same ? "answers equal" : "ANSWERS DIFFER");
}

// The paths `unzip -Z1` printed, folders without their trailing '/'.
std::vector<std::string> unzip_paths(const std::string& printed) {
  std::vector<std::string> paths;
  size_t start = 0;
  // Only text ended by a newline counts: "a/\nb\nc" gives "a" and "b".
  for (size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string name = printed.substr(start, end - start);
    while (!name.empty() && name.back() == '/') name.pop_back();
    paths.push_back(std::move(name));
  }
  return paths;
}

// The listing answer against `unzip -Z1`, in the form the pages receive it
// (packed) and in the plain form other callers get; the paths must come in
// the same order, and the plain form must hold the same records.
void compare_listing(const char* what, const fs::path& archive, int rounds) {
  // Each run overwrites its text, so what is compared below is the answer of the last run of each
  // side.
  std::string packed, plain, theirs;
  auto unzip = [&] {
    auto out = bm::bench::capture_program({"unzip", "-Z1", archive.string()});
    theirs = out.value_or("");
    return out.has_value();
  };
  // Building the text happens inside the timed run, so the cost of the chosen form counts as well
  // as reading the archive.
  auto answer = [&](std::string& text, bool pages) {
    auto reply = bm::zipfs::list_archive_reply(archive.string());
    if (reply) text = pages ? reply.value().records->packed_text() : reply.value().records->json_text();
    return reply.ok();
  };
  auto [packed_ms, packed_theirs_ms] = bm::bench::median_ms_in_turns(rounds, [&] { return answer(packed, true); }, unzip);
  // unzip is timed again here, so each form is set against tool runs from its own alternating
  // rounds.
  auto [plain_ms, plain_theirs_ms] = bm::bench::median_ms_in_turns(rounds, [&] { return answer(plain, false); }, unzip);
  // Everything from here on is checking and lies outside the timed runs.
  std::vector<std::string> expected = unzip_paths(theirs);
  std::vector<std::string> received;
  for (auto& record : bm::test::unpack_listing(packed)) received.push_back(std::move(record.name));
  auto listing = bm::zipfs::list_archive(archive.string());
  // The plain text is held against a separate listing turned into JSON, character for character;
  // unzip's output plays no part in this answer.
  bool same_plain = listing.ok() && plain == bm::zipfs::listing_json(listing.value());
  std::printf("%s, load %s\n", what, bm::bench::load_average().c_str());
  report_median("  packed for the pages", "zip_list", packed_ms, "unzip -Z1", packed_theirs_ms, received == expected);
  report_median("  plain JSON", "zip_list", plain_ms, "unzip -Z1", plain_theirs_ms, same_plain);
}

// Like compare_extraction, but in alternating rounds and with a folder for each side, so that both
// trees are there to compare at the end.
void compare_small_extraction(const char* what, const fs::path& archive, const fs::path& work, int rounds) {
  fs::path ours = work / "ours", theirs = work / "theirs";
  // Clears only the side asked for; emptying both would destroy the other side's tree, which the
  // diff below needs.
  auto reset = [&](bool our_side) {
    fs::remove_all(our_side ? ours : theirs);
    fs::create_directories(our_side ? ours : theirs);
  };
  std::vector<bm::zipfs::Target> all;
  auto top = bm::zipfs::list_archive(archive.string());
  for (const auto& entry : top.value()) {
    if (entry.path.find('/') == std::string::npos) all.push_back({entry.path, entry.is_dir});
  }
  auto [ours_ms, theirs_ms] = bm::bench::median_ms_in_turns(
      rounds,
      [&] {
        auto done = bm::zipfs::extract({archive.string(), all, "", ours.string(), std::nullopt}, bm::no_job_hooks());
        if (!done) std::fprintf(stderr, "extract: %s\n", done.message().c_str());
        return done.ok();
      },
      [&] { return run_program({"unzip", "-q", "-o", archive.string()}, theirs); }, reset);
  // diff reads both trees after the timing is over, so its work is in neither median.
  bool same = run_program({"diff", "-r", "-q", "--", ours.string(), theirs.string()});
  report_median(what, "zip_extract", ours_ms, "unzip -q", theirs_ms, same);
  fs::remove_all(work);
}

// A folder of `count` small files as an archive made by zip (Deflate).
fs::path zipped_small_files(const fs::path& root, const char* name, int count) {
  // The folder is zipped by its bare name from `root`, so the entries begin with `name`. It is
  // deleted afterwards, since the listing and extraction cases need only the archive.
  fs::path folder = root / name;
  make_files(folder, count, 0, false);
  fs::path archive = root / (std::string(name) + ".zip");
  run_program({"zip", "-q", "-r", "-6", archive.string(), name}, root);
  fs::remove_all(folder);
  return archive;
}

}  // namespace

int main() {
  fs::path root = bm::bench::data_dir("bench-zip-data");
  // Leftovers of an interrupted run would mix with the new data, and zip would add to an old
  // archive.
  fs::remove_all(root);
  fs::create_directories(root);
  int rounds = bm::bench::rounds_from_env(5);
  std::printf("bench_zipfs: data in %s, medians of %d alternating rounds or best of %d runs\n", root.c_str(), rounds,
              kRuns);

  compare_listing("listing 100,000 entries vs unzip -Z1", zipped_small_files(root, "many", 100000), rounds);
  compare_small_extraction("extracting 20,000 small files vs unzip -q", zipped_small_files(root, "small20k", 20000),
                           root / "small20k-work", rounds);
  // Being set is enough, whatever the value; the run then ends after the two median cases.
  if (std::getenv("BM_BENCH_ZIP_ONLY_MEDIANS") != nullptr) {
    fs::remove_all(root);
    return 0;
  }

  fs::path small = root / "small";
  make_files(small, 50000, 0, false);
  compare_creation("creating 50,000 small files vs zip -r -6", small, root);
  fs::path small_zip = root / "small.zip";
  // compare_creation deletes its own archives, so the extraction case needs one made here, before
  // the source folder goes.
  run_program({"zip", "-q", "-r", "-6", small_zip.string(), "small"}, root);
  compare_extraction("extracting 50,000 small files vs unzip -q", small_zip, root / "small-work",
                     {"unzip", "-q", "-o", small_zip.string()}, "unzip -q");
  fs::remove_all(small);

  uint64_t megabytes = 1024;
  if (const char* mb = std::getenv("BM_BENCH_ZIP_MB")) megabytes = std::strtoull(mb, nullptr, 10);
  fs::path big = root / "big";
  // Files of 16 MiB each: 1024 gives 64 files, and 100 gives 6 (96 MiB) because the division drops
  // the rest.
  make_files(big, static_cast<int>(megabytes / 16), 16u << 20, true);
  fs::path big_zip = root / "big.zip";
  // Random bytes do not shrink, so they are stored uncompressed (-0) and the case measures moving
  // data more than decoding it.
  run_program({"zip", "-q", "-r", "-0", big_zip.string(), "big"}, root);
  fs::remove_all(big);
  compare_extraction("extracting incompressible files vs bsdtar -xf", big_zip, root / "big-work",
                     {"bsdtar", "-xf", big_zip.string()}, "bsdtar -xf");
  fs::remove_all(root);
  return 0;
}
