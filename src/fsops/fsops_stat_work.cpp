#include "fsops/fsops_stat_work.h"

#include <fcntl.h>

#include <algorithm>

#include "fsops/fsops_walk.h"

namespace bm::fsops {

void StatWork::add(ListedBatch& batch, size_t part) {
  std::unique_lock lock(mutex_);
  if (queued_.size() <= part) {
    queued_.resize(part + 1, 0);
    done_.resize(part + 1, 0);
  }
  const size_t n = batch.metas.size();
  for (size_t begin = 0; begin < n; begin += slice) slices_.push_back({&batch, begin, std::min(n, begin + slice), part});
  queued_[part] += n;
  names_ += n;
  enlist_helpers(lock);
}

// Helpers are offered as slices wait for them, at most one per helper
// thread; a helper leaves once nothing is queued, so none is kept waiting
// while the folder's caller does other work.
void StatWork::enlist_helpers(std::unique_lock<std::mutex>& lock) {
  if (names_ < helpers_from || stopped_) return;
  HelperThreads& helpers = HelperThreads::shared();
  const size_t wanted = std::min(helpers.count(), slices_.size());
  if (enlisted_ >= wanted) return;
  const size_t more = wanted - enlisted_;
  enlisted_ += more;
  lock.unlock();
  for (size_t i = 0; i < more; ++i) helpers.offer([self = shared_from_this()] { self->help(); });
  lock.lock();
}

bool StatWork::take(Slice& out) {
  if (stopped_ || slices_.empty()) return false;
  out = slices_.front();
  slices_.pop_front();
  ++in_flight_;
  return true;
}

void StatWork::finished(const Slice& s) {
  done_[s.part] += s.end - s.begin;
  --in_flight_;
  if (done_[s.part] == queued_[s.part] || (stopped_ && in_flight_ == 0)) changed_.notify_all();
}

void StatWork::help() {
  UniqueFd own;
  std::unique_lock lock(mutex_);
  Slice s;
  while (take(s)) {
    lock.unlock();
    // A helper reads through a handle of its own (opened while its slice is
    // in flight, so the folder's stays open): threads sharing one contend
    // for its reference count at every read.
    if (!own.valid()) own = UniqueFd(::openat(fd_, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    read(own.valid() ? own.get() : fd_, s);
    lock.lock();
    finished(s);
  }
  --enlisted_;
}

void StatWork::wait_part(size_t part) {
  std::unique_lock lock(mutex_);
  if (part >= queued_.size()) return;
  // While others still hold slices of the part, the caller reads later
  // slices rather than sit idle: it then waits at most one slice longer.
  Slice s;
  while (done_[part] != queued_[part] && take(s)) {
    lock.unlock();
    read(fd_, s);
    lock.lock();
    finished(s);
  }
  changed_.wait(lock, [&] { return done_[part] == queued_[part] || stopped_; });
}

void StatWork::stop() {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  slices_.clear();
  changed_.wait(lock, [&] { return in_flight_ == 0; });
}

void StatWork::read(int fd, const Slice& s) {
  struct statx st;
  for (size_t i = s.begin; i < s.end; ++i) {
    // An entry that vanished meanwhile stays absent.
    if (stat_entry(fd, s.batch->names.c_name(i), st)) s.batch->metas[i] = meta_from_stat(st);
  }
}

}  // namespace bm::fsops
