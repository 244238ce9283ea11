#pragma once
// The one runner of background jobs: registration under the job's id (so
// cancel_job reaches it), cancellation, and the throttled `fileop-progress`
// event every window hears.
#include <functional>
#include <string>
#include <string_view>

#include "base/command.h"
#include "base/job_hooks.h"

namespace bm {

// Runs `work` as the job `job_id` and answers what it answers. While it runs
// the job is registered in the JobRegistry; the hooks handed to `work` say
// whether it was cancelled (work checks between items and inside large
// items) and turn its reports into `fileop-progress` events of kind `op`
// (or the kind progress_of names): at most one per 100 ms, but always the
// first, the one that completes the total, the first of a new kind, and the
// last one held back, sent when `work` returns. Afterwards the registry
// entry is removed only while it is still this job's, so a newer job under
// the same id stays cancellable.
Reply run_job(CommandContext& ctx, const std::string& job_id, std::string_view op,
              const std::function<Reply(const JobHooks&)>& work);

}  // namespace bm
