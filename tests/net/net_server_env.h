#pragma once
// The servers of one test program, started before its first test and
// stopped after its last, with a private application data folder so the
// known host keys of other runs never meet these servers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "net_servers.h"

namespace bm::net::test {

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/bm-net-XXXXXX";
    scratch = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    ::setenv("HOME", (scratch + "/home").c_str(), 1);
    std::filesystem::create_directories(scratch + "/home");
    start_servers();
  }
  void TearDown() override {
    stop_servers();
    std::filesystem::remove_all(scratch);
  }
  virtual void start_servers() = 0;
  virtual void stop_servers() = 0;

  std::string scratch;
};

}  // namespace bm::net::test
