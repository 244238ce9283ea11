// Every C++ test runs with its own home and XDG folders under the build
// folder, so nothing a test does can reach the user's real files or settings.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

void use_folder(const char* variable, const std::string& path, mode_t mode) {
  ::mkdir(path.c_str(), mode);
  ::setenv(variable, path.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = BM_TEST_HOME;
  ::mkdir(home.c_str(), 0755);
  use_folder("HOME", home, 0755);
  use_folder("XDG_DATA_HOME", home + "/data", 0755);
  use_folder("XDG_CACHE_HOME", home + "/cache", 0755);
  use_folder("XDG_CONFIG_HOME", home + "/config", 0755);
  use_folder("XDG_RUNTIME_DIR", home + "/run", 0700);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
