/*
 * Checks which folder home_dir answers for a usable, unset, empty or non-UTF-8 HOME, with a scoped
 * helper that puts the variable back after each case.
 */
#include "desktop/launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace bm {
namespace {

// Sets HOME for one case and puts the old value back.
class HomeOverride {
 public:
  explicit HomeOverride(const char* value) {
    // The text is copied, since the setenv or unsetenv below may change what getenv points to.
    if (const char* old = std::getenv("HOME")) old_ = old;
    if (value) ::setenv("HOME", value, 1); else ::unsetenv("HOME");
  }
  ~HomeOverride() {
    if (old_) ::setenv("HOME", old_->c_str(), 1); else ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> old_;
};

TEST(HomeDir, AnswersHomeOrTheRootWhenHomeIsUnusable) {
  struct Case { const char* home; const char* expected; };
  for (const Case& c : {Case{"/home/ünï", "/home/ünï"}, Case{nullptr, "/"}, Case{"", "/"},
                        Case{"/home/\xff\xfe", "/"}}) {
    HomeOverride home(c.home);
    EXPECT_EQ(home_dir(), c.expected) << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace bm
