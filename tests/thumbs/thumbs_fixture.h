#pragma once
// A fresh cache folder and source folder for each test (the tests of a
// suite run as separate processes side by side).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/body_caller.h"
#include "thumbs/thumbs.h"

namespace bm::test {

class ThumbsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(BM_TEST_HOME) + "/thumbs-XXXXXX";
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(src());
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path src() const { return root_ / "src"; }
  std::filesystem::path cache() const { return root_ / "cache" / "com.brindlemoss.app" / "thumbs"; }

  Reply call(const std::string& name, const Json& args = Json::object()) { return caller_.call(name, args); }

  std::filesystem::path root_;
  BodyCaller caller_{register_thumbs};
};

}  // namespace bm::test
