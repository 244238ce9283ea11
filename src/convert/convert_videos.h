#pragma once
#include <string>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "convert/convert_outputs.h"
#include "convert/convert_video_args.h"

namespace bm {

// Each source in turn into a new file beside it; a failing source is
// recorded and the rest go on; a cancel stops the whole job (code
// CANCELLED) and leaves no output of the file that was being converted.
Result<ConvResult> convert_videos_job(const std::vector<std::string>& sources, const VideoOpts& opts,
                                      const JobHooks& hooks);

// Moves a source to the Trash after its output is complete.
Status trash_original(const std::string& source);

}  // namespace bm
