/*
 * Maps job ids to shared cancel flags and sends progress events. A job polls the flag through its
 * own pointer, so replacing or erasing the map entry never takes the flag away from it. The mutex
 * guards the map, while the flag itself is atomic.
 */
#include "base/jobs.h"

#include "base/base_replies.h"

namespace bm {

CancelFlag JobRegistry::register_job(const std::string& id) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  jobs_[id] = flag;
  return flag;
}

void JobRegistry::unregister(const std::string& id, const CancelFlag& flag) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  // Compares pointers, not values: if a second job has registered the same id, the first one finds
  // a foreign flag here and leaves it.
  if (it != jobs_.end() && it->second == flag) jobs_.erase(it);
}

void JobRegistry::cancel(const std::string& id) {
  CancelFlag flag;
  {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    // The copied pointer keeps the flag alive after the lock is released, even if the job
    // unregisters before the store.
    flag = it->second;
  }
  flag->store(true);
}

void JobRegistry::cancel_all() {
  std::lock_guard lock(mutex_);
  for (auto& [id, flag] : jobs_) flag->store(true);
}

bool JobRegistry::contains(const std::string& id) const {
  std::lock_guard lock(mutex_);
  return jobs_.count(id) != 0;
}

bm::Json progress_payload(const std::string& job_id, const std::string& op,
                          const std::string& current, uint64_t done, uint64_t total) {
  return write_record<wire::FileOpProgress>(job_id, op, current, done, total).json;
}

void emit_progress(AppHandle& app, const std::string& job_id, const std::string& op,
                   const std::string& current, uint64_t done, uint64_t total) {
  app.emit("fileop-progress", progress_payload(job_id, op, current, done, total));
}

}  // namespace bm
