// The folder above a path, and making a folder with the folders above it.
#include "base/folder_chain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace bm {
namespace {

// A bare name has the empty string as its parent, which is not the same as having none: only the
// root, in its several spellings, and the empty path give nullopt.
TEST(ParentFolder, IgnoresTrailingSeparatorsAndDotSteps) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/a/b", "/a"},   {"/a/b/", "/a"},     {"/a/b/.", "/a"}, {"/a//b", "/a"}, {"/a/b/./", "/a"},
      {"/a", "/"},      {"/", std::nullopt}, {"", std::nullopt}, {"name", ""}, {"a/b", "a"},
      {"//", std::nullopt}, {"/.", std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(parent_folder(in), out) << in;
}

TEST(FolderChain, MakesEveryMissingStepWhateverTheSpelling) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("bm-chain-" + std::to_string(::getpid()));
  // A run that was killed may have left a folder under the same id.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const std::string base = root.string();
  for (const std::string tail : {"/a/b/c", "/d/e/.", "/f/./g/", "/h//i"}) {
    // The result is 0 on success, also when each step already exists.
    EXPECT_EQ(make_folder_chain(base + tail), 0) << tail;
    EXPECT_TRUE(std::filesystem::is_directory(base + tail)) << tail;
  }
  EXPECT_EQ(make_folder_chain(base + "/a/b/c"), 0);  // already there
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace bm
