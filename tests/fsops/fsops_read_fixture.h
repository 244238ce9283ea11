#pragma once
// What the listing and information tests need beside the shared temporary
// trees: folders of a given mode, sparse files, and folders of many entries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fsops_write_fixture.h"

namespace bm::test {

inline std::string folder_with_mode(const TempTree& tree, const std::string& rel, mode_t mode) {
  std::string p = tree.mkdir(rel);
  EXPECT_EQ(::chmod(p.c_str(), mode), 0) << p;
  return p;
}

inline std::string sparse_file(const TempTree& tree, const std::string& rel, off_t size) {
  std::string p = tree.write(rel, "");
  EXPECT_EQ(::truncate(p.c_str(), size), 0) << p;
  return p;
}

// Many empty files, made with the cheapest calls there are.
inline void empty_files(const TempTree& tree, const std::string& rel_dir, size_t count) {
  std::string base = tree.mkdir(rel_dir) + "/f";
  for (size_t i = 0; i < count; ++i) {
    int fd = ::open((base + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
}

}  // namespace bm::test
