#pragma once
// Real temporary trees for the listing and information tests, and a way to
// run one case as an unprivileged user (root reads every folder regardless of
// its mode, so permission cases need someone else).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace bm::test {

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/bm-fsread-XXXXXX";
    root_ = ::mkdtemp(pattern);
    // Others must reach it for the cases run as an unprivileged user.
    ::chmod(root_.c_str(), 0755);
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string at(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

  std::string file(const std::string& rel, const std::string& content = "", mode_t mode = 0644) const {
    std::string p = at(rel);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    EXPECT_GE(fd, 0) << p;
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
      ::fchmod(fd, mode);
      ::close(fd);
    }
    return p;
  }
  std::string sparse_file(const std::string& rel, off_t size) const {
    std::string p = file(rel);
    EXPECT_EQ(::truncate(p.c_str(), size), 0);
    return p;
  }
  std::string dir(const std::string& rel, mode_t mode = 0755) const {
    std::string p = at(rel);
    EXPECT_EQ(::mkdir(p.c_str(), mode), 0) << p;
    ::chmod(p.c_str(), mode);
    return p;
  }
  std::string link(const std::string& rel, const std::string& target) const {
    std::string p = at(rel);
    EXPECT_EQ(::symlink(target.c_str(), p.c_str()), 0) << p;
    return p;
  }
  // Sets the modification (and access) time, seconds since 1970, negative
  // for earlier times.
  void set_mtime(const std::string& rel, int64_t seconds, long nanoseconds = 0) const {
    struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                {static_cast<time_t>(seconds), nanoseconds}};
    EXPECT_EQ(::utimensat(AT_FDCWD, at(rel).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  // Many empty files, made with the cheapest calls there are.
  void empty_files(const std::string& rel_dir, size_t count) const {
    std::string base = at(rel_dir) + "/f";
    for (size_t i = 0; i < count; ++i) {
      std::string p = base + std::to_string(i);
      int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }

 private:
  std::string root_;
};

// Runs `body` as the user nobody in a child process and hands back the text
// it produced; empty with a test failure if the child could not run.
inline std::string run_as_nobody(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string out = body();
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(pipe_fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return out;
}

}  // namespace bm::test
