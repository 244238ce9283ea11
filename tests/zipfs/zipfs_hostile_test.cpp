// Hostile archives and sources, each run in a child with a capped address
// space and a time limit: data inflating past its declared size, pipes among
// the sources of packing and adding. Each must end (a hung child is killed), answer
// its failure or its report, and leave nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/child_process.h"
#include "zipfs/zipfs.h"
#include "zipfs_fixture.h"

namespace bm::zipfs {
namespace {

using test::fixture;
using test::paths_of;
using test::read_file;
using test::tree_of;
using test::write_file;

class ZipHostile : public test::ZipTest {};

TEST_F(ZipHostile, HostileInputsEndWithinBounds) {
  const std::string out = scratch_ / "out";
  const std::string pipe = scratch_ / "src/pipe";
  write_file(scratch_ / "src/file.txt", "file");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<std::string()> run;
    std::string answer;
  };
  auto extract_one = [&](const std::string& entry) {
    auto done = extract({fixture("bomb.zip"), {{entry, false}}, "", out, std::nullopt}, no_job_hooks());
    return done ? std::to_string(done.value().files) : done.message();
  };
  auto reported = [](const Result<ZipReport>& done) {
    if (!done) return done.message();
    std::string text = std::to_string(done.value().files);
    for (const auto& name : done.value().skipped) text += " skipped " + std::filesystem::path(name).filename().string();
    return text;
  };
  const std::string archive = scratch_ / "packed.zip";
  const std::vector<Case> cases = {
      {"deflate past its size", [&] { return extract_one("bomb.bin"); },
       "'bomb.bin' 추출 실패: invalid Zip archive: Data longer than the declared size"},
      {"stored past its size", [&] { return extract_one("long.bin"); },
       "'long.bin' 추출 실패: invalid Zip archive: Data longer than the declared size"},
      {"pipe among packed sources",
       [&] { return reported(create(archive, {pipe, scratch_ / "src/file.txt"}, no_job_hooks())); },
       "1 skipped pipe"},
      {"pipe inside a packed folder", [&] { return reported(create(archive, {scratch_ / "src"}, no_job_hooks())); },
       "1 skipped pipe"},
      {"pipe among added sources", [&] { return reported(add(copy_of("tree.zip"), {pipe}, "", false)); },
       "0 skipped pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = bm::test::run_capped([&] {
      std::string answer = c.run();
      if (answer == c.answer) return 0;
      std::fprintf(stderr, "answer: %s\n", answer.c_str());
      return 1;
    });
    EXPECT_TRUE(run.passed()) << run.describe();
    // Nothing of a failed entry is left, no temporary archive either.
    EXPECT_TRUE(tree_of(out).empty()) << *tree_of(out).begin();
    for (const auto& name : tree_of(scratch_.path())) EXPECT_EQ(name.find(".vq"), std::string::npos) << name;
  }
  EXPECT_EQ(paths_of(archive), (std::vector<std::string>{"src/", "src/file.txt"}));
  EXPECT_EQ(paths_of(scratch_ / "tree.zip").size(), 5u);
}

TEST_F(ZipHostile, TheRestOfABombArchiveStillExtracts) {
  const std::string out = scratch_ / "out";
  auto done = extract({fixture("bomb.zip"), {{"fine.txt", false}}, "", out, std::nullopt}, no_job_hooks());
  ASSERT_TRUE(done) << done.message();
  EXPECT_EQ(read_file(out + "/fine.txt"), "fine\n");
}

}  // namespace
}  // namespace bm::zipfs
