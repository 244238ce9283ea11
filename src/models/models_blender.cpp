/*
 * Converts a Blender file to GLB by running Blender, and keeps the result in a cache folder.
 * export_blend_glb checks the source, derives the cache names from its path, time and size, and
 * answers at once when the finished file exists. Otherwise it locates Blender, takes a
 * process-wide lock, looks in the cache again and leaves the work to run_export. Blender writes
 * under a work name that is renamed only after success, so the finished name does not show a
 * half-written export.
 */
#include "models/models_blender.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "base/os_error.h"
#include "base/run_program.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "models/models_blender_locate.h"
#include "regfile/regular_file.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

// Blender ignores what follows "--" but leaves it in sys.argv, which is how the script gets its
// output path. Modifiers are applied and hidden objects left out.
const char kBlendExportScript[] =
    "import bpy, sys\n"
    "out = sys.argv[sys.argv.index('--') + 1]\n"
    "bpy.ops.export_scene.gltf(filepath=out, export_format='GLB', export_apply=True, use_visible=True)\n";

namespace {

const char kNotFound[] = "BLENDER_NOT_FOUND";
const char kTookTooLong[] = "Blender 변환이 너무 오래 걸려 멈췄습니다";

// One Blender at a time for the whole process.
std::mutex& blend_export_lock() {
  static std::mutex lock;
  return lock;
}

struct CacheNames {
  fs::path finished;
  fs::path work;
};

CacheNames cache_names(const fs::path& dir, const std::string& path_text, const struct stat& st) {
  // Times before 1970 count as 0. A changed time or size gives another key, so an edited source is
  // exported again instead of being answered from the old file.
  long long mtime = st.st_mtim.tv_sec < 0 ? 0 : static_cast<long long>(st.st_mtim.tv_sec);
  std::string key = "blend|" + lower_full(path_text) + "|" + std::to_string(mtime) + "|" +
                    std::to_string(static_cast<unsigned long long>(st.st_size));
  std::string stem = thumb_cache_key(key);
  return {dir / ("b" + stem + ".glb"), dir / ("b" + stem + ".part.glb")};
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The last line of standard error that holds more than white space.
struct LastLine {
  std::string text;
  void take(std::string_view line) {
    const std::string decoded = utf8_lossy(line);  // the trimmed view points into it
    std::string_view trimmed = trim_space(decoded);
    if (!trimmed.empty()) text = std::string(trimmed);
  }
};

// Prefers Blender's own last words, then the signal, then the exit code. The code shown can be 0,
// when Blender ended normally but left no file.
std::string failure_message(const ProgramRun& run, const std::string& last_line) {
  if (!last_line.empty()) return "Blender 변환 실패: " + last_line;
  if (run.end == ProgramRun::End::Signalled) return "Blender 변환 실패 (신호 " + std::to_string(run.signal) + ")";
  return "Blender 변환 실패 (종료 코드 " + std::to_string(run.exit_code) + ")";
}

// Blender writes the work file; only a whole export takes the finished name.
Result<std::string> run_export(const fs::path& blender, const BlendExport& request, const CacheNames& names) {
  // A work file left by an interrupted run would otherwise pass the check after the run as this
  // run's output.
  remove_quietly(names.work);
  LastLine last;
  ProgramOptions options;
  options.timeout = request.timeout;
  options.max_output = 0;
  options.max_error = 0;
  options.on_error_line = [&](std::string_view line) { last.take(line); };
  options.environment = blender_environment();
  // Blender handles its arguments in order, so the source stands before the script that exports
  // it. Factory settings keep the user's preferences and add-ons out, and --disable-autoexec keeps
  // scripts stored in the file from running.
  auto run = run_program(blender.string(),
                         {"-b", "--factory-startup", "--disable-autoexec",
                          blender_source_argument(request.source).string(), "--python-expr", kBlendExportScript,
                          "--", names.work.string()},
                         options);
  if (!run) return Error::msg("Blender를 실행할 수 없습니다: " + run.message());
  if (run.value().stopped()) {
    remove_quietly(names.work);
    return Error::msg(kTookTooLong);
  }
  // Blender can exit with 0 although the script raised an error, so the work file has to be there
  // too.
  if (!run.value().succeeded() || !is_cached_file(names.work)) {
    remove_quietly(names.work);
    return Error::msg(failure_message(run.value(), last.text));
  }
  std::error_code ec;
  // Both names lie in the same folder, so the rename stays on one file system and replaces the
  // target in a single step.
  fs::rename(names.work, names.finished, ec);
  if (ec) return Error::msg(os_error_text(ec.value()));
  return page_path(names.finished);
}

}  // namespace

std::vector<std::string> blender_environment() {
  // The system folders come first, then the remaining PATH entries in their order. If the system
  // folders were /usr/bin and /bin, "/opt/x:/usr/bin::/opt/y" would give
  // "/usr/bin:/bin:/opt/x:/opt/y".
  std::string path;
  for (std::string_view folder : kSystemProgramFolders) path.append(path.empty() ? "" : ":").append(folder);
  const char* given = std::getenv("PATH");
  std::string_view rest = given == nullptr ? "" : given;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    const bool system = std::find(std::begin(kSystemProgramFolders), std::end(kSystemProgramFolders), folder) !=
                        std::end(kSystemProgramFolders);
    // An empty PATH entry stands for the current folder, so it is dropped along with the folders
    // already listed.
    if (!folder.empty() && !system) path.append(":").append(folder);
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return environment_with({"PATH=" + path}, {"PYTHON"});
}

// Blender would take a relative name that starts with "-" for an option; "-a.blend" becomes
// "./-a.blend".
fs::path blender_source_argument(const fs::path& source) {
  return source.is_absolute() ? source : fs::path(".") / source;
}

Result<std::string> export_blend_glb(const BlendExport& request) {
  struct stat st;
  // c_str() ends at the first NUL, so stat would otherwise look at a different, shorter path.
  if (has_nul(request.source.native())) return Error::msg("파일을 읽을 수 없습니다: " + os_error_text(EINVAL));
  if (::stat(request.source.c_str(), &st) != 0) return Error::msg("파일을 읽을 수 없습니다: " + os_error_text(errno));
  // Blender is handed only a regular file: a FIFO would hold the one export
  // at a time until Blender gave up.
  if (int err = regfile::check_regular_file(request.source.string())) {
    return Error::msg("파일을 읽을 수 없습니다: " + os_error_text(err));
  }
  CacheNames names = cache_names(request.cache_dir, request.path_text, st);
  if (is_cached_file(names.finished)) {
    touch_cache_file(names.finished);
    return page_path(names.finished);
  }
  // Looked for only after the cache, so an existing export is answered even when Blender is not
  // installed.
  auto blender = find_blender(request.blender);
  if (!blender) return Error::coded(kNotFound, kNotFound);
  // Held until run_export returns, so within this process a work file has one writer. The
  // request's time-out covers Blender's run, not the wait here.
  std::lock_guard one_at_a_time(blend_export_lock());
  // Another request may have made it while this one waited.
  if (is_cached_file(names.finished)) return page_path(names.finished);
  return run_export(*blender, request, names);
}

}  // namespace bm
