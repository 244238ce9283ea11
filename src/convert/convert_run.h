#pragma once
// One ffmpeg run that writes one output: into a hidden temporary file beside
// the (already reserved) output, renamed onto it only when ffmpeg succeeded,
// so a failed or cancelled run leaves nothing behind.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"

namespace bm {

struct FfmpegJob {
  std::string ffmpeg;                     // the program (require_ffmpeg)
  std::vector<std::string> args;          // everything before the output
  std::string output;                     // the reserved output path
  const JobHooks* hooks = nullptr;        // a cancel kills ffmpeg
  std::function<void(std::string_view)> on_output_line;  // "-progress pipe:1"
};

// Errors: "ffmpeg 실행 실패: {}" when it cannot start, the cancel message
// (code CANCELLED), or the last line of ffmpeg's error output. On any error
// the reserved output is removed as well.
Status run_ffmpeg_into(const FfmpegJob& job);

// The head of every ffmpeg command line that reads `input`.
std::vector<std::string> ffmpeg_head(const std::string& input);

}  // namespace bm
