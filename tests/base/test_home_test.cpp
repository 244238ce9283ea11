// The test processes' own homes: suites run side by side, each in a home and
// XDG folders no other process uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

TEST(TestHome, EveryProcessHasAHomeOfItsOwnUnderTheBuildsTestHome) {
  std::filesystem::path home = env("HOME");
  ASSERT_FALSE(home.empty());
  EXPECT_NE(home, std::filesystem::path(BM_TEST_HOME));
  EXPECT_EQ(home.parent_path(), std::filesystem::path(BM_TEST_HOME));
  EXPECT_EQ(home.filename().string().rfind("base_tests-", 0), 0u) << home;
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    std::filesystem::path folder = env(name);
    EXPECT_EQ(folder.parent_path(), home) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << name;
  }
}

}  // namespace
