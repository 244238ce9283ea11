#pragma once
// The archives made by make_fixtures.py (generated at build time; tests copy
// one before changing it), and the local time zone set far from UTC so that
// a slip into local time shows.
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zipfs/zipfs.h"

#include "vfs/vfs_test_support.h"

namespace bm::zipfs::test {

using vfs::test::read_file;
using vfs::test::RecordingHooks;
using vfs::test::ScratchFolder;
using vfs::test::tree_of;
using vfs::test::write_file;

// The entries of an archive as paths, folders with a trailing '/', or the
// listing's error in angle brackets.
inline std::vector<std::string> paths_of(const std::string& archive) {
  std::vector<std::string> out;
  auto listing = list_archive(archive);
  if (!listing) return {"<" + listing.message() + ">"};
  for (const auto& e : listing.value()) out.push_back(e.path + (e.is_dir ? "/" : ""));
  return out;
}

inline std::string fixture(const std::string& name) { return std::string(BM_ZIPFS_FIXTURES) + "/" + name; }

class ZipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "Asia/Seoul", 1);
    ::tzset();
  }
  // A copy of a fixture that a test may change.
  std::string copy_of(const std::string& name) {
    std::string target = scratch_ / name;
    std::filesystem::copy_file(fixture(name), target, std::filesystem::copy_options::overwrite_existing);
    return target;
  }
  ScratchFolder scratch_;
};

}  // namespace bm::zipfs::test
