/*
 * Runs one piece of work synchronously while its id is registered for cancellation, and thins its
 * progress reports into events. The work gets a RunnerHooks, which reads the cancel flag through
 * the JobGuard and hands reports to ThrottledProgress, where the newest one waits until it is due.
 * The hooks hold references to objects on run_job's stack, so the work must not keep them after it
 * returns.
 */
#include "base/job_runner.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "base/jobs.h"

namespace bm {
namespace {

// Progress of one job: at most one event per interval, but always the first
// one, the one that completes the total, and the last one of the job.
class ThrottledProgress {
 public:
  ThrottledProgress(AppHandle& app, std::string job_id) : app_(app), job_id_(std::move(job_id)) {}

  void report(std::string_view op, std::string_view current, uint64_t done, uint64_t total) {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    // Overwrites the report still waiting. With one op and an unfinished total, reports at 0, 30
    // and 60 ms send the first at once, drop the second and leave the third for flush.
    pending_ = Event{std::string(op), std::string(current), done, total};
    bool due = !sent_any_ || op != last_op_ || done == total || now - last_ >= kInterval;
    if (due) send(now);
  }
  // Sends what the interval held back.
  void flush() {
    std::lock_guard lock(mutex_);
    if (pending_) send(std::chrono::steady_clock::now());
  }

 private:
  static constexpr std::chrono::milliseconds kInterval{100};
  struct Event {
    std::string op;
    std::string current;
    uint64_t done;
    uint64_t total;
  };
  // Callers hold mutex_ and have filled pending_. Emitting under the lock keeps events in report
  // order when several threads report.
  void send(std::chrono::steady_clock::time_point now) {
    emit_progress(app_, job_id_, pending_->op, pending_->current, pending_->done, pending_->total);
    last_op_ = pending_->op;
    pending_.reset();
    sent_any_ = true;
    last_ = now;
  }

  AppHandle& app_;
  std::string job_id_;
  std::mutex mutex_;
  std::optional<Event> pending_;
  std::string last_op_;
  bool sent_any_ = false;
  std::chrono::steady_clock::time_point last_{};
};

class RunnerHooks final : public JobHooks {
 public:
  RunnerHooks(const JobGuard& job, ThrottledProgress& events, std::string_view op)
      : job_(job), events_(events), op_(op) {}

  bool cancelled() const override { return job_.cancelled(); }
  void progress(std::string_view current, uint64_t done, uint64_t total) const override {
    events_.report(op_, current, done, total);
  }
  void progress_of(std::string_view op, std::string_view current, uint64_t done,
                   uint64_t total) const override {
    events_.report(op.empty() ? op_ : op, current, done, total);
  }

 private:
  const JobGuard& job_;
  ThrottledProgress& events_;
  // A view of run_job's op argument, so that text must outlive the work.
  std::string_view op_;
};

}  // namespace

Reply run_job(CommandContext& ctx, const std::string& job_id, std::string_view op,
              const std::function<Reply(const JobHooks&)>& work) {
  auto registry = ctx.app.states().get<JobRegistry>();
  if (!registry) return Reply::fail("작업 관리자가 준비되지 않았습니다");
  // The guard's destructor removes the entry on every way out, a throw from the work included.
  // Being declared first, it goes last, after the final event.
  JobGuard job(*registry, job_id);
  ThrottledProgress events(ctx.app, job_id);
  RunnerHooks hooks(job, events, op);
  Reply reply = work(hooks);
  events.flush();
  return reply;
}

}  // namespace bm
