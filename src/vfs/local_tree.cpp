#include "vfs/local_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/folder_chain.h"
#include "base/xattrs.h"
#include "vfs/local_paths.h"

namespace bm::vfs {

namespace {

// The walker hands files over in batches of one folder, and runs at most
// kQueueLimit batches ahead of the copies (each batch's folders stay open
// until its last file is copied). Workers pick the batch whose folder the
// fewest of them are in: files created in one folder wait on each other for
// that folder's lock. With 20,000 files in 100 folders, eight workers spread
// over eight folders took half the time of eight sharing one folder at a time.
constexpr size_t kBatchFiles = 64;
constexpr size_t kQueueLimit = 64;
// Folders of a job open at once (two descriptors each); beyond them, files
// are copied by their whole paths, so a job never runs out of descriptors.
constexpr unsigned kOpenFolderLimit = 32;

// Up to eight copies in flight: on an idle 8-core machine with ext4, eight
// copied 20,000 small files in 0.36-0.42 of cp's time, four in 0.40-0.49
// (a busy machine favours fewer); more wait on each other in the file system.
// With open folders and workers spread over folders, eight took 0.19-0.21 of
// cp's time at a load of 1-2 (0.36-0.40 before; four 0.32, twelve 0.22),
// 0.24-0.41 at a load of 6-12 (0.37-0.62 before) and 0.45-0.60 at 15-16.
unsigned worker_count(const LocalCopyOptions& options, uint64_t total) {
  if (options.threads != 0) return options.threads;
  if (total < 16) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

Error copy_failed(const std::string& src, const std::string& os_text) {
  return Error::msg("복사 실패 " + path_text(src) + ": " + os_text);
}

Error copy_failed(const std::string& src, int err) { return copy_failed(src, os_text(err)); }

Error removal_failed(int err) { return Error::msg("원본 삭제 실패: " + os_text(err)); }

}  // namespace

std::string into_itself_text(const std::string& src) {
  return "'" + path_text(src) + "' 폴더를 자기 자신 안으로 복사/이동할 수 없습니다";
}

Status refuse_into_itself(const std::string& src, const std::optional<std::string>& dest_real) {
  if (!dest_real || !is_dir_follow(src)) return {};
  auto src_real = canonical_path(src);
  if (src_real && lies_within(*dest_real, *src_real)) return Error::msg(into_itself_text(src));
  return {};
}

TreeTransfer::TreeTransfer(ConflictPolicy policy, const JobHooks& hooks, const LocalCopyOptions& options,
                           std::string op, uint64_t total)
    : policy_(policy), hooks_(hooks), options_(options), op_(std::move(op)), total_(total) {
  control_.chunk_bytes = std::max<uint64_t>(options.chunk_bytes, 4096);
  control_.stop = [this] { return stopping() || cancelled(); };
  unsigned threads = worker_count(options, total);
  if (threads > 1) {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { worker_loop(); });
  }
}

TreeTransfer::FolderPair::~FolderPair() {
  if (src >= 0) ::close(src);
  if (dst >= 0) ::close(dst);
  if (open_count != nullptr) open_count->fetch_sub(1, std::memory_order_relaxed);
}

TreeTransfer::~TreeTransfer() {
  stop_.store(true);
  {
    std::lock_guard lock(queue_mutex_);
    closing_ = true;
  }
  queue_cv_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TreeTransfer::claim(const std::string& path) { claimed_.insert(path); }

void TreeTransfer::add_destination(const std::string& dir) {
  if (auto st = stat_follow(dir)) destinations_.insert({st->st_dev, st->st_ino});
}

void TreeTransfer::record_failure(Error failure) {
  std::lock_guard lock(failure_mutex_);
  if (!failure_) failure_ = std::move(failure);
  stop_.store(true);
}

void TreeTransfer::add_done(uint64_t n, const std::string& src, const std::string* dst) {
  std::lock_guard lock(progress_mutex_);
  if (dst != nullptr && events_.placed) events_.placed(src, *dst);
  done_ += n;
  hooks_.progress_of(op_, path_text(final_name(src).value_or("")), done_, total_);
}

Status TreeTransfer::transfer(const std::string& src, const std::string& dst, TreeMode mode,
                              bool renames_fail) {
  std::vector<Frame> stack;
  stack.push_back(Frame{src, dst, DT_UNKNOWN, false, mode == TreeMode::Move, renames_fail, nullptr, nullptr});
  while (!stack.empty() && !stopping()) {
    if (cancelled()) {
      record_failure(cancelled_error());
      break;
    }
    Frame frame = std::move(stack.back());
    stack.pop_back();
    if (auto failure = visit(frame, stack); !failure) {
      record_failure(failure.error());
      break;
    }
  }
  hand_over_batch();
  std::lock_guard lock(failure_mutex_);
  if (failure_) return *failure_;
  return {};
}

Status TreeTransfer::visit(Frame& frame, std::vector<Frame>& stack) {
  bool is_link = frame.d_type == DT_LNK;
  if (frame.d_type == DT_UNKNOWN) {
    auto own = stat_nofollow(frame.src);
    is_link = own && S_ISLNK(own->st_mode);
  }
  if (is_link && events_.link_left_out) {
    events_.link_left_out(frame.src);
    add_done(1, frame.src);
    return {};
  }
  if (frame.d_type == DT_REG) return visit_file(frame);
  auto st = stat_follow(frame.src);
  if (st && S_ISDIR(st->st_mode)) return visit_dir(frame, *st, is_link, stack);
  return visit_file(frame);
}

Status TreeTransfer::move_dir_whole(const Frame& frame, bool& moved) {
  moved = false;
  if (frame.renames_fail || stat_nofollow(frame.dst)) return {};
  uint64_t files = count_files(frame.src);
  int err = rename_into_place(frame.src, frame.dst, Placement::Fresh);
  if (err == 0) {
    moved = true;
    processed_ += files;
    add_done(files, frame.src, &frame.dst);
  }
  return {};
}

Status TreeTransfer::make_dest_dir(const std::string& dst, bool& fresh) {
  fresh = false;
  if (::mkdir(dst.c_str(), 0777) == 0) {
    fresh = true;
    return {};
  }
  int err = errno;
  if (err == ENOENT) {
    err = make_folder_chain(dst);
    fresh = err == 0;
    if (fresh) return {};
  }
  if (err == EEXIST && is_dir_follow(dst)) return {};
  return Error::msg("폴더 생성 실패 " + path_text(dst) + ": " + os_text(err));
}

// A folder made afresh gets its source's extended attributes (its comment and
// tags), as copied files do; a folder that was there keeps its own.
static void copy_folder_attributes(const std::string& src, const std::string& dst) {
  int in = ::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (in < 0) return;
  int out = ::open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (out >= 0) {
    copy_extended_attributes(in, out);
    ::close(out);
  }
  ::close(in);
}

Status TreeTransfer::visit_dir(Frame& frame, const struct stat& st, bool is_link,
                               std::vector<Frame>& stack) {
  if (frame.move) {
    bool moved = false;
    if (auto failure = move_dir_whole(frame, moved); !failure) return failure;
    if (moved) return {};
  }
  DirId id{st.st_dev, st.st_ino};
  for (auto a = frame.ancestors.get(); a != nullptr; a = a->up.get()) {
    if (a->id == id) return copy_failed(frame.src, ELOOP);
  }
  if (destinations_.count(id) != 0) return Error::msg(into_itself_text(frame.src));
  bool fresh = false;
  if (auto failure = make_dest_dir(frame.dst, fresh); !failure) return failure;
  if (fresh) copy_folder_attributes(frame.src, frame.dst);
  add_destination(frame.dst);
  if (frame.move) cleanups_.push_back({frame.src, is_link});
  // What a link leads to is copied; only the link itself leaves the source.
  return list_children(frame, fresh, id, frame.move && !is_link, stack);
}

Status TreeTransfer::list_children(const Frame& frame, bool fresh, const DirId& id,
                                   bool children_move, std::vector<Frame>& stack) {
  int fd = ::open(frame.src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    return Error::msg(path_text(frame.src) + ": " + os_text(err));
  }
  auto ancestors = std::make_shared<const Ancestor>(Ancestor{id, frame.ancestors});
  auto folder = std::make_shared<FolderPair>();
  size_t first = stack.size();
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Only plain files are copied relative to the open folders; the rest
    // (folders, links, unknown kinds) are looked at by path.
    bool plain = e->d_type == DT_REG;
    stack.push_back(Frame{join_path(frame.src, name), join_path(frame.dst, name), e->d_type, fresh,
                          children_move, frame.renames_fail, ancestors, plain ? folder : nullptr});
  }
  if (open_folders_.load(std::memory_order_relaxed) < kOpenFolderLimit) {
    open_folders_.fetch_add(1, std::memory_order_relaxed);
    folder->open_count = &open_folders_;
    int kept = ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0);
    folder->src = kept >= 0 ? kept : AT_FDCWD;
    int dst_fd = ::open(frame.dst.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    folder->dst = dst_fd >= 0 ? dst_fd : AT_FDCWD;
  }
  ::closedir(dir);
  // The stack pops from its end. Files go first, so that the open folders are
  // handed over before the walk goes deeper; then the rest in listing order.
  auto begin = stack.begin() + static_cast<long>(first);
  std::stable_partition(begin, stack.end(), [](const Frame& f) { return f.d_type == DT_REG; });
  std::reverse(begin, stack.end());
  return {};
}

Status TreeTransfer::visit_file(Frame& frame) {
  if (events_.announce_files) add_done(0, frame.src);
  std::string dst = frame.dst;
  std::string clashed;
  Placement placement = Placement::Fresh;
  std::optional<struct stat> existing;
  if (!frame.dst_parent_fresh || claimed(dst)) {
    if (claimed(dst)) drain();
    existing = stat_follow(dst);
    // A link leading nowhere is no clash; it is replaced, never written through.
    if (!existing && stat_nofollow(dst)) placement = Placement::Replace;
  }
  bool skip = false;
  if (existing) {
    auto own = stat_follow(frame.src);
    bool same = own && same_item(*own, *existing);
    switch (conflict_action(policy_, [&] { return is_newer(frame.src, dst); })) {
      case ConflictAction::Skip:
        skip = true;
        break;
      case ConflictAction::Rename: {
        auto free_name = unique_name(dst, options_.max_numbered_name,
                                     [this](const std::string& p) { return claimed(p) || stat_nofollow(p); });
        if (!free_name) return copy_failed(frame.src, EEXIST);
        clashed = dst;
        dst = *free_name;
        claim(dst);
        break;
      }
      case ConflictAction::Replace:
        // A file met by itself is left intact: replacing it gains nothing.
        skip = same;
        if (!skip && S_ISDIR(existing->st_mode)) return copy_failed(frame.src, EISDIR);
        placement = Placement::Replace;
        break;
    }
  }
  if (skip) {
    skipped_ += 1;
    add_done(1, frame.src);
    return {};
  }
  int src_dir = frame.folder ? frame.folder->src : AT_FDCWD;
  int dst_dir = frame.folder ? frame.folder->dst : AT_FDCWD;
  submit(FileTask{FileAt{src_dir, std::move(frame.src)}, FileAt{dst_dir, std::move(dst)}, std::move(frame.folder),
                  placement, frame.move, frame.renames_fail, std::move(clashed)});
  return {};
}

void TreeTransfer::run_task(FileTask& task) {
  if (stopping()) return;
  if (cancelled()) {
    record_failure(cancelled_error());
    return;
  }
  // Another job may take a free name first: then the next one is taken.
  NextFreeName next_free;
  if (!task.clashed.empty()) {
    next_free = [this, &task] { return free_name_now(task.clashed, options_.max_numbered_name); };
  }
  FileAt& dst = task.dst;
  bool placed = false;
  if (task.move && !task.renames_fail) {
    int err = claim_free_name(dst.path, next_free, [&task](const std::string&) {
      return rename_into_place(task.src, task.dst, task.placement);
    });
    if (err == EEXIST && task.placement == Placement::Fresh) {
      record_failure(copy_failed(task.src.path, err));
      return;
    }
    placed = err == 0;
  }
  if (!placed) {
    if (auto copied = copy_file_atomically(task.src, dst, task.placement, control_, next_free); !copied) {
      // A copy stopped by another failure leaves that failure in place.
      bool cancelled = copied.error().code == kCopyCancelled;
      record_failure(cancelled ? cancelled_error() : copy_failed(task.src.path, copied.message()));
      return;
    }
    if (task.move && ::unlinkat(task.src.dir, task.src.name(), 0) != 0) {
      record_failure(removal_failed(errno));
      return;
    }
  }
  processed_ += 1;
  add_done(1, task.src.path, &dst.path);
}

void TreeTransfer::submit(FileTask task) {
  if (workers_.empty()) {
    run_task(task);
    return;
  }
  if (filling_ && (filling_->tasks.size() >= kBatchFiles || filling_->tasks.back().folder != task.folder)) {
    hand_over_batch();
  }
  if (!filling_) {
    filling_ = std::make_shared<Batch>();
    filling_->tasks.reserve(kBatchFiles);
  }
  filling_->tasks.push_back(std::move(task));
}

void TreeTransfer::hand_over_batch() {
  if (!filling_) return;
  std::unique_lock lock(queue_mutex_);
  ++idle_waiters_;
  idle_cv_.wait(lock, [this] { return queue_.size() < kQueueLimit || stopping(); });
  --idle_waiters_;
  queue_.push_back(std::move(filling_));
  filling_.reset();
  queue_cv_.notify_all();
}

std::pair<std::shared_ptr<TreeTransfer::Batch>, size_t> TreeTransfer::take_task() {
  size_t best = 0;
  unsigned best_busy = ~0u;
  for (size_t i = 0; i < queue_.size() && best_busy != 0; ++i) {
    const Batch& batch = *queue_[i];
    const FolderPair* folder = batch.tasks[batch.next].folder.get();
    unsigned busy = folder != nullptr ? folder->busy : 0;
    if (busy < best_busy) {
      best = i;
      best_busy = busy;
    }
  }
  std::shared_ptr<Batch> batch = queue_[best];
  size_t index = batch->next++;
  if (batch->next == batch->tasks.size()) {
    queue_.erase(queue_.begin() + static_cast<long>(best));
    if (idle_waiters_ > 0) idle_cv_.notify_all();  // room for the walker
  }
  if (FolderPair* folder = batch->tasks[index].folder.get()) ++folder->busy;
  ++active_;
  return {std::move(batch), index};
}

void TreeTransfer::worker_loop() {
  std::unique_lock lock(queue_mutex_);
  for (;;) {
    queue_cv_.wait(lock, [this] { return !queue_.empty() || closing_; });
    if (queue_.empty()) return;
    auto [batch, index] = take_task();
    lock.unlock();
    FileTask& task = batch->tasks[index];
    run_task(task);
    lock.lock();
    if (task.folder) --task.folder->busy;
    --active_;
    // Waking no one is not free when done for every small file.
    if (idle_waiters_ > 0 && queue_.empty() && active_ == 0) idle_cv_.notify_all();
  }
}

void TreeTransfer::drain() {
  hand_over_batch();
  std::unique_lock lock(queue_mutex_);
  ++idle_waiters_;
  idle_cv_.wait(lock, [this] { return queue_.empty() && active_ == 0; });
  --idle_waiters_;
}

Status TreeTransfer::remove_emptied_sources() {
  // Later entries lie inside earlier ones: remove from the end.
  for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it) {
    int rc = it->is_link ? ::unlink(it->path.c_str()) : ::rmdir(it->path.c_str());
    if (rc == 0) continue;
    int err = errno;
    // Left behind on purpose: what the policy skipped stays with its folder.
    if (err == ENOTEMPTY || err == EEXIST || err == ENOENT) continue;
    return removal_failed(err);
  }
  return {};
}

Status TreeTransfer::finish() {
  drain();
  {
    std::lock_guard lock(failure_mutex_);
    if (failure_) return *failure_;
  }
  if (cancelled()) return cancelled_error();
  return remove_emptied_sources();
}

}  // namespace bm::vfs
