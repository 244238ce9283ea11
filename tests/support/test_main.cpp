// Every C++ test process runs with a home and XDG folders of its own under
// the build folder's test home, so nothing a test does can reach the user's
// real files or settings, and suites run side by side (CTest runs each test
// as its own process) never meet in one another's settings, caches or data.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

void use_folder(const char* variable, const std::string& path, mode_t mode) {
  ::mkdir(path.c_str(), mode);
  ::setenv(variable, path.c_str(), 1);
}

std::string program_name(const char* argv0) {
  std::string name = std::filesystem::path(argv0 != nullptr ? argv0 : "test").filename().string();
  return name.empty() ? "test" : name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parent = BM_TEST_HOME;
  ::mkdir(parent.c_str(), 0755);
  std::string pattern = parent + "/" + program_name(argc > 0 ? argv[0] : nullptr) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  const std::string home = pattern;
  ::chmod(home.c_str(), 0755);
  use_folder("HOME", home, 0755);
  use_folder("XDG_DATA_HOME", home + "/data", 0755);
  use_folder("XDG_CACHE_HOME", home + "/cache", 0755);
  use_folder("XDG_CONFIG_HOME", home + "/config", 0755);
  use_folder("XDG_RUNTIME_DIR", home + "/run", 0700);
  testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  // The folder was made for this process alone. What cannot be removed (a
  // test's folder without permissions) stays behind, and the run goes on.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return status;
}
