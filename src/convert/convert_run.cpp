/*
 * Runs ffmpeg so that the output name holds either a complete result or nothing. ffmpeg writes to
 * a hidden temporary file in the same folder, which is renamed over the reserved output once the
 * run has succeeded. On failure, timeout or cancel both files are removed, so callers must pass an
 * output they are willing to lose.
 */
#include "convert/convert_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "base/os_error.h"
#include "base/run_program.h"
#include "convert/convert_outputs.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

// Long enough for any sensible clip; a run past it is stopped like a cancel.
constexpr std::chrono::hours kConversionTimeout{12};
// ffmpeg's error output kept for the message, as lines.
constexpr size_t kErrorKept = 4000;

// ".{name}.part-{random}.{ext}" beside the output, created exclusively: the
// extension stays last, since ffmpeg picks the container by it.
Result<std::string> temporary_beside(const std::string& output) {
  const fs::path path(output);
  const std::string name = path.filename().string();
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  std::random_device device;
  std::mt19937_64 random(device());
  // The tag is 16 hex digits, so clip.webm gets a name like .clip.webm.part-0123456789abcdef.webm.
  // A clash draws a new tag; after 100 of them the search gives up with the text for an existing
  // file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random()));
    const fs::path temp = path.parent_path() / ("." + name + ".part-" + tag + extension);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return temp.string();
    }
    if (errno != EEXIST) return Error::msg(os_error_text(errno));
  }
  return Error::msg(os_error_text(EEXIST));
}

Status run_into(const FfmpegJob& job, const std::string& temp) {
  std::vector<std::string> args = job.args;
  // ffmpeg reads options as belonging to the file that follows them, so the output has to come
  // last.
  args.push_back(ffmpeg_file_arg(temp));
  std::string errors;
  ProgramOptions options;
  options.timeout = kConversionTimeout;
  options.hooks = job.hooks;
  options.max_output = 64 * 1024;
  options.max_error = 64 * 1024;
  options.on_output_line = job.on_output_line;
  options.on_error_line = [&errors](std::string_view line) {
    // The size is tested before appending, so the last line kept may run past the limit; later
    // lines are dropped.
    if (errors.size() < kErrorKept) {
      errors.append(line);
      errors.push_back('\n');
    }
  };
  auto run = run_program(job.ffmpeg, args, options);
  if (!run) return Error::msg("ffmpeg 실행 실패: " + run.message());
  // Tested before success, so a run that finished just as the cancel came is still discarded.
  if (run.value().end == ProgramRun::End::Cancelled || (job.hooks && job.hooks->cancelled())) {
    return Error::coded("CANCELLED", kConversionCancelled);
  }
  if (run.value().end == ProgramRun::End::TimedOut) return Error::msg("ffmpeg가 제한 시간 안에 끝나지 않았습니다");
  if (!run.value().succeeded()) return Error::msg(ffmpeg_error_text(errors));
  // Being in one folder, the rename replaces the empty reserved file in a single step.
  if (std::rename(temp.c_str(), job.output.c_str()) != 0) return Error::msg(os_error_text(errno));
  return {};
}

}  // namespace

Status run_ffmpeg_into(const FfmpegJob& job) {
  auto temp = temporary_beside(job.output);
  if (!temp) {
    ::unlink(job.output.c_str());
    return temp.error();
  }
  Status done = run_into(job, temp.value());
  if (!done) {
    ::unlink(temp.value().c_str());
    ::unlink(job.output.c_str());
  }
  return done;
}

// -y is needed because the temporary file already exists when ffmpeg opens it, and -nostdin keeps
// ffmpeg from waiting for input. The error log level keeps ordinary progress text out of the lines
// used for the message.
std::vector<std::string> ffmpeg_head(const std::string& input) {
  return {"-y", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", ffmpeg_file_arg(input)};
}

}  // namespace bm
