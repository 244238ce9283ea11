#pragma once
// Temporary trees for the write-side tests. They live under $HOME (the test
// home CTest sets), so they share a device with the test Trash.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bm::test {

class TempTree {
 public:
  TempTree() {
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr ? home : "/tmp";
    std::filesystem::create_directories(base);
    std::string pattern = base + "/fswrite-XXXXXX";
    root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    ::chmod(root_.c_str(), 0755);  // other users reach it in permission cases
  }
  ~TempTree() {
    std::error_code ec;
    // Undo modes a test set, so the tree can go.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(root_.c_str(), 0755);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

  std::string write(const std::string& rel, const std::string& content, mode_t mode = 0644) const {
    std::string p = path(rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    { std::ofstream(p, std::ios::binary) << content; }
    ::chmod(p.c_str(), mode);
    return p;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string mkdir(const std::string& rel) const {
    std::filesystem::create_directories(path(rel));
    return path(rel);
  }
  std::string link(const std::string& target, const std::string& rel) const {
    std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
    (void)::symlink(target.c_str(), path(rel).c_str());
    return path(rel);
  }
  bool exists(const std::string& rel) const {
    struct stat st {};
    return ::lstat(path(rel).c_str(), &st) == 0;
  }
  bool is_link(const std::string& rel) const {
    struct stat st {};
    return ::lstat(path(rel).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  mode_t mode(const std::string& rel) const {
    struct stat st {};
    ::stat(path(rel).c_str(), &st);
    return st.st_mode & 07777;
  }
  void set_mtime(const std::string& rel, time_t seconds, long nanos = 0) const {
    struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ::utimensat(AT_FDCWD, path(rel).c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  // Entry names of a folder, sorted.
  std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path(rel))) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string root_;
};

// Runs `body` in a child process as the user nobody; the child's exit
// status is 0 when `body` returned true. Lets permission checks bite as root.
inline bool run_as_nobody(const std::function<bool()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bm::test
