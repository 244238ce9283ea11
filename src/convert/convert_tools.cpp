/*
 * Finds an ffmpeg or ffprobe that really runs and reports on it. locate_tool goes through the
 * candidates and accepts one only after probe_tool_version has run it; require_ffmpeg and
 * read_ffmpeg_status build on that. No result is cached, so each lookup starts programs again and
 * notices a changed installation. The user's path is the one piece of shared state, reached
 * through a setter and a getter that take the same mutex.
 */
#include "convert/convert_tools.h"

#include <sys/stat.h>

#include <chrono>
#include <mutex>

#include "base/paths.h"
#include "base/path_codec.h"
#include "base/run_program.h"
#include "base/search_path.h"
#include "base/utf8.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

// A program that has not answered -version by then counts as not working.
constexpr std::chrono::seconds kProbeTimeout{10};
// Only reported in the status; nothing here compares it with a real download.
constexpr int kDownloadSizeMb = 106;

// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialisation.
std::mutex& user_path_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& user_path_value() {
  static std::string value;
  return value;
}

// Compares whole components, so /data/ffmpeg2/ffmpeg is not inside /data/ffmpeg although the text
// begins the same. The comparison is purely textual: links are not resolved, and a folder counts
// as inside itself.
bool inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) return true;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

void set_user_ffmpeg_path(std::string path) {
  std::lock_guard lock(user_path_mutex());
  user_path_value() = std::move(path);
}

// Returns a copy made under the lock, so a later set_user_ffmpeg_path cannot change the string
// while the caller uses it.
std::string user_ffmpeg_path() {
  std::lock_guard lock(user_path_mutex());
  return user_path_value();
}

std::optional<std::string> probe_tool_version(const std::string& program) {
  if (program.empty()) return std::nullopt;
  ProgramOptions options;
  options.timeout = kProbeTimeout;
  options.max_output = 64 * 1024;
  options.max_error = 64 * 1024;
  auto run = run_program(program, {"-version"}, options);
  if (!run || !run.value().succeeded()) return std::nullopt;
  std::string_view out = run.value().out;
  // Without a newline, find gives npos and substr keeps the whole output. The view points into
  // `run`, which has to stay alive until the line is copied.
  out = out.substr(0, out.find('\n'));
  std::string line(trim_space(utf8_lossy(out)));
  if (line.empty()) return std::nullopt;
  return line;
}

fs::path managed_ffmpeg_dir() {
  fs::path data = app_data_dir();
  // With no data folder known, the managed folder becomes ./ffmpeg, relative to the working
  // directory.
  return (data.empty() ? fs::path(".") : data) / "ffmpeg";
}

std::optional<std::string> locate_tool(const std::string& name) {
  const std::string user(trim_space(user_ffmpeg_path()));
  if (!user.empty()) {
    // The user names only ffmpeg, so ffprobe is looked for beside it: /opt/tools/ffmpeg leads to
    // /opt/tools/ffprobe.
    const std::string candidate = name == "ffmpeg" ? user : (fs::path(user).parent_path() / name).string();
    // A bare name beside a bare user path has no folder: nothing to try.
    if (!(name != "ffmpeg" && fs::path(user).parent_path().empty()) && probe_tool_version(candidate)) {
      return candidate;
    }
  }
  const std::string managed = (managed_ffmpeg_dir() / name).string();
  if (probe_tool_version(managed)) return managed;
  // The program the system would run for the bare name, by its own path.
  if (auto found = program_on_search_path(name); found && probe_tool_version(found->string())) {
    return found->string();
  }
  return std::nullopt;
}

Result<std::string> require_ffmpeg() {
  auto found = locate_tool("ffmpeg");
  if (!found) return Error::msg(kFfmpegMissing);
  return *found;
}

Json read_ffmpeg_status() {
  Json status{{"found", false}, {"path", ""}, {"version", ""}, {"managed", false},
              {"downloadSizeMb", kDownloadSizeMb}};
  auto found = locate_tool("ffmpeg");
  if (!found) return status;
  status["found"] = true;
  status["path"] = encode_path(*found);
  // This is a second run of the program. If it fails this time, the status still says found, with
  // an empty version.
  status["version"] = probe_tool_version(*found).value_or("");
  status["managed"] = inside(fs::path(*found), managed_ffmpeg_dir());
  return status;
}

Status remove_managed_ffmpeg() {
  const fs::path folder = managed_ffmpeg_dir();
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return {};
  std::error_code error;
  // The error_code overload reports a failure as a value instead of throwing, so it can be
  // returned as a message.
  fs::remove_all(folder, error);
  if (error) return Error::msg("지울 수 없습니다: " + error.message());
  return {};
}

}  // namespace bm
