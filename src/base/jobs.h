#pragma once
// Background jobs: a cancel flag per jobId, shared between the registry and
// the worker, and the progress event every window hears.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/app_handle.h"

namespace bm {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class JobRegistry {
 public:
  static constexpr std::string_view state_name = "JobRegistry";

  // A fresh, unset flag under `id`; an older job of the same id loses its
  // entry (its own flag keeps working for it).
  CancelFlag register_job(const std::string& id);
  // Removes the entry only while it still holds `flag`, so a newer job under
  // the same id stays cancellable.
  void unregister(const std::string& id, const CancelFlag& flag);
  // Sets the flag of `id`; an id that is not registered is no error.
  void cancel(const std::string& id);
  // Sets every registered flag: the application is on its way out.
  void cancel_all();
  bool contains(const std::string& id) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, CancelFlag> jobs_;
};

// Registers a job for its lifetime.
class JobGuard {
 public:
  JobGuard(JobRegistry& registry, std::string id)
      : registry_(registry), id_(std::move(id)), flag_(registry_.register_job(id_)) {}
  ~JobGuard() { registry_.unregister(id_, flag_); }
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;

  bool cancelled() const { return flag_->load(std::memory_order_relaxed); }
  const CancelFlag& flag() const { return flag_; }

 private:
  JobRegistry& registry_;
  std::string id_;
  CancelFlag flag_;
};

// The `fileop-progress` payload, keys in this order.
bm::Json progress_payload(const std::string& job_id, const std::string& op,
                          const std::string& current, uint64_t done, uint64_t total);
void emit_progress(AppHandle& app, const std::string& job_id, const std::string& op,
                   const std::string& current, uint64_t done, uint64_t total);

}  // namespace bm
