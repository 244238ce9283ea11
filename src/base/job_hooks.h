#pragma once
// What long work sees of the job that runs it: whether the user cancelled,
// and where to report progress. The job runner throttles the events, so work
// may report as often as it likes (between items and inside large items).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bm {

class JobHooks {
 public:
  virtual ~JobHooks() = default;
  virtual bool cancelled() const = 0;
  // `current` names the item being worked on; done/total in the job's unit
  // (bytes for transfers, items elsewhere).
  virtual void progress(std::string_view current, uint64_t done, uint64_t total) const = 0;
  // For a job whose steps are of several kinds (a move that falls back to
  // copying): `op` names the kind the event carries. Hooks that know of one
  // kind only drop it.
  virtual void progress_of(std::string_view op, std::string_view current, uint64_t done,
                           uint64_t total) const {
    progress(current, done, total);
  }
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

// Hooks made of two plain functions, for callers outside the job runner
// (tests, benchmarks). An empty function never cancels and drops reports.
struct JobHookFns final : JobHooks {
  std::function<bool()> on_cancelled;
  std::function<void(std::string_view op, const std::string& current, uint64_t done, uint64_t total)>
      on_progress;

  bool cancelled() const override { return on_cancelled && on_cancelled(); }
  void progress(std::string_view current, uint64_t done, uint64_t total) const override {
    progress_of({}, current, done, total);
  }
  void progress_of(std::string_view op, std::string_view current, uint64_t done,
                   uint64_t total) const override {
    if (on_progress) on_progress(op, std::string(current), done, total);
  }
};

}  // namespace bm
