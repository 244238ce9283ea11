#pragma once
// What long work sees of the job that runs it: whether the user cancelled,
// and where to report progress. The job runner throttles the events, so work
// may report as often as it likes (between items and inside large items).
#include <cstdint>
#include <string_view>

namespace bm {

class JobHooks {
 public:
  virtual ~JobHooks() = default;
  virtual bool cancelled() const = 0;
  // `current` names the item being worked on; done/total in the job's unit
  // (bytes for transfers, items elsewhere).
  virtual void progress(std::string_view current, uint64_t done, uint64_t total) const = 0;
};

// For work that nobody watches and nobody can cancel.
inline const JobHooks& no_job_hooks() {
  struct None final : JobHooks {
    bool cancelled() const override { return false; }
    void progress(std::string_view, uint64_t, uint64_t) const override {}
  };
  static const None none;
  return none;
}

}  // namespace bm
