/*
 * Supplies job hooks that record progress and can be cancelled, and a temporary folder on the real
 * disk with helpers to fill, read and list it. A test hands the hooks to an engine, sets `cancel`
 * from a callback if it wants a stop, and compares `events` once the job has returned. The disk
 * helpers work on plain path strings, which `ScratchFolder` builds with its '/' operator.
 */
#pragma once
// Hooks that record progress and can be cancelled, and a scratch local folder.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/job_hooks.h"

namespace bm::vfs::test {

struct ProgressEvent {
  std::string current;
  uint64_t done;
  uint64_t total;
  bool operator==(const ProgressEvent&) const = default;
  // Found by GoogleTest through the argument type, so a failed comparison prints readable events
  // instead of raw bytes.
  friend void PrintTo(const ProgressEvent& e, std::ostream* os) {
    *os << "{" << e.current << ", " << e.done << ", " << e.total << "}";
  }
};

class RecordingHooks final : public JobHooks {
 public:
  bool cancelled() const override { return cancel.load(); }
  void progress(std::string_view current, uint64_t done, uint64_t total) const override {
    // `progress` is const in the interface, hence the mutable members. The lock covers the append
    // only: tests read `events` directly and so must wait until the job is over.
    std::lock_guard lock(mutex_);
    events.push_back({std::string(current), done, total});
  }

  // Atomic so that it can be set while a job polls it. It stays set until the test clears it,
  // which matters when one object serves several jobs.
  std::atomic<bool> cancel{false};
  mutable std::vector<ProgressEvent> events;

 private:
  mutable std::mutex mutex_;
};

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/bm-vfs-test-XXXXXX";
    // `mkdtemp` writes the final name over the X's, so it needs a writable buffer; the result is
    // copied into `path_` before that buffer goes away.
    path_ = ::mkdtemp(pattern.data());
  }
  // Deletes links themselves and not what they point to. Each folder should have one owner, as a
  // copy would remove the same path again.
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& data) {
  // Makes the missing parents, so "t/b/c.txt" needs a single call.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry below a folder, relative, links not followed.
inline std::set<std::string> tree_of(const std::string& root) {
  std::set<std::string> out;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    out.insert(std::filesystem::relative(it->path(), root).string());
  }
  return out;
}

}  // namespace bm::vfs::test
