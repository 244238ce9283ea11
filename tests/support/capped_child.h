#pragma once
// Runs a check in a forked child whose address space may grow by no more
// than a given amount past what it has at the fork: input that makes a
// reader allocate without end fails the allocation there, not the machine.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace bm::test {

inline uint64_t address_space_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// `check` answers how many of its cases failed (it reports them on stderr);
// the test fails when the child dies or any case failed.
inline void expect_in_capped_child(uint64_t extra_bytes, const std::function<int()>& check, const std::string& what) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlim_t cap = address_space_bytes() + extra_bytes;
    rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(check() == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << what;
}

}  // namespace bm::test
