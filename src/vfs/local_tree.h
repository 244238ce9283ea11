#pragma once
// Copies or moves whole trees under a conflict policy. One thread walks the
// source without recursion and decides every name; it hands the files of each
// folder to a few worker threads in batches, with the source folder and the
// target folder open, so each copy opens, links and renames by name within
// them. Each file goes into a temporary file put into place when whole. The
// first failure, or a cancel, stops the walk and every copy in flight.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <unordered_set>
#include <vector>

#include "vfs/local_copy.h"
#include "base/conflict_policy.h"
#include "base/job_hooks.h"
#include "base/result.h"

namespace bm::vfs {

inline constexpr const char* kCancelledText = "작업이 취소되었습니다";
inline Error cancelled_error() { return Error::coded(kCancelledCode, kCancelledText); }
std::string into_itself_text(const std::string& src);
// A source folder must not hold the destination (`dest_real`: resolved, links
// and ".." gone; none when it cannot be resolved).
Status refuse_into_itself(const std::string& src, const std::optional<std::string>& dest_real);

enum class TreeMode {
  Copy,  // sources stay
  Move,  // every entry placed leaves the source; emptied folders are removed
};

// What a caller may follow besides the counts.
struct TreeEvents {
  // Each file placed and where it went; a folder moved whole by one rename
  // is named once, as a folder.
  std::function<void(const std::string& src, const std::string& dst)> placed;
  // When set, links met in the sources are named here and left out, never
  // followed; otherwise what a link leads to is copied.
  std::function<void(const std::string& src)> link_left_out;
  // Progress also before each file (done = files finished), not only after.
  bool announce_files = false;
};

class TreeTransfer {
 public:
  TreeTransfer(ConflictPolicy policy, const JobHooks& hooks, const LocalCopyOptions& options,
               std::string op, uint64_t total);
  ~TreeTransfer();
  TreeTransfer(const TreeTransfer&) = delete;
  TreeTransfer& operator=(const TreeTransfer&) = delete;

  // Copies or moves `src` to `dst`. `renames_fail` says a rename between the
  // two places already failed with EXDEV. Answers the job's first failure.
  Status transfer(const std::string& src, const std::string& dst, TreeMode mode,
                  bool renames_fail = false);
  // Waits for every copy in flight, then (moves) removes what was emptied.
  Status finish();

  // A path this job is about to fill: whoever asks about it waits for the
  // copies in flight first.
  void claim(const std::string& path);
  bool claimed(const std::string& path) const { return claimed_.count(path) != 0; }
  void drain();
  // A folder the job writes into; a source folder that is one is refused.
  void add_destination(const std::string& dir);
  // Set before the first transfer.
  void set_events(TreeEvents events) { events_ = std::move(events); }

  uint64_t processed() const { return processed_.load(); }
  uint64_t skipped() const { return skipped_.load(); }

 private:
  struct DirId {
    dev_t dev;
    ino_t ino;
    bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
  };
  struct DirIdHash {
    size_t operator()(const DirId& id) const { return std::hash<uint64_t>()(id.ino * 31 + id.dev); }
  };
  struct Ancestor {
    DirId id;
    std::shared_ptr<const Ancestor> up;
  };
  // A folder being copied and the folder its files go to, open while files
  // of it are on their way: each copy then resolves one name, not the whole
  // path. AT_FDCWD where a folder could not be opened (paths serve then).
  struct FolderPair {
    int src = AT_FDCWD;
    int dst = AT_FDCWD;
    unsigned busy = 0;  // workers copying in it (under queue_mutex_)
    std::atomic<unsigned>* open_count = nullptr;  // counts this pair while it is open
    FolderPair() = default;
    FolderPair(const FolderPair&) = delete;
    FolderPair& operator=(const FolderPair&) = delete;
    ~FolderPair();
  };
  struct Frame {
    std::string src;
    std::string dst;
    unsigned char d_type;  // from the listing; DT_UNKNOWN for a source root
    bool dst_parent_fresh;  // the parent was created by this job: nothing is at dst
    bool move;
    bool renames_fail;
    std::shared_ptr<const Ancestor> ancestors;
    std::shared_ptr<FolderPair> folder;  // the folders holding src and dst; none for a root
  };
  struct FileTask {
    FileAt src;
    FileAt dst;
    std::shared_ptr<FolderPair> folder;
    Placement placement;
    bool move;
    bool renames_fail;
    std::string clashed;  // set when dst is a free name chosen beside this path
  };
  // Files of one folder handed to the workers together; several workers may
  // take files of one batch.
  struct Batch {
    std::vector<FileTask> tasks;
    size_t next = 0;  // the first file no worker has taken (under queue_mutex_)
  };
  struct Cleanup {
    std::string path;
    bool is_link;
  };

  Status visit(Frame& frame, std::vector<Frame>& stack);
  Status visit_dir(Frame& frame, const struct stat& st, bool is_link, std::vector<Frame>& stack);
  Status visit_file(Frame& frame);
  Status move_dir_whole(const Frame& frame, bool& moved);
  Status make_dest_dir(const std::string& dst, bool& fresh);
  Status list_children(const Frame& frame, bool fresh, const DirId& id, bool children_move,
                       std::vector<Frame>& stack);

  void submit(FileTask task);
  void hand_over_batch();
  // Under queue_mutex_: the next file to copy, from the folder fewest workers are in.
  std::pair<std::shared_ptr<Batch>, size_t> take_task();
  void run_task(FileTask& task);
  void worker_loop();
  void record_failure(Error failure);
  bool stopping() const { return stop_.load(std::memory_order_relaxed); }
  bool cancelled() const { return hooks_.cancelled(); }
  // `dst` names where a file was placed (none: skipped or left out).
  void add_done(uint64_t n, const std::string& src, const std::string* dst = nullptr);
  Status remove_emptied_sources();

  ConflictPolicy policy_;
  const JobHooks& hooks_;
  LocalCopyOptions options_;
  std::string op_;
  uint64_t total_;
  ByteCopyControl control_;
  TreeEvents events_;

  std::unordered_set<std::string> claimed_;
  std::unordered_set<DirId, DirIdHash> destinations_;
  std::vector<Cleanup> cleanups_;

  std::atomic<uint64_t> processed_{0};
  std::atomic<uint64_t> skipped_{0};
  std::mutex progress_mutex_;
  uint64_t done_ = 0;

  std::atomic<bool> stop_{false};
  std::mutex failure_mutex_;
  std::optional<Error> failure_;

  // Before the queue: the FolderPairs it holds count themselves out here.
  std::atomic<unsigned> open_folders_{0};  // FolderPairs holding descriptors
  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::condition_variable idle_cv_;
  std::deque<std::shared_ptr<Batch>> queue_;
  std::shared_ptr<Batch> filling_;  // the walker's batch not yet handed over
  unsigned active_ = 0;
  unsigned idle_waiters_ = 0;  // threads waiting on idle_cv_
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace bm::vfs
