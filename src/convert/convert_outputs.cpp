/*
 * Derives names from source paths, finds or reserves free output names, and runs a batch of
 * conversions while collecting results and errors. Both name searches try the same candidates with
 * a rising counter; one merely looks, the other claims the name by creating the file. convert_each
 * drives a caller's function over the sources and lets a cancel override whatever that function
 * returned.
 */
#include "convert/convert_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/folder_chain.h"
#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"

namespace bm {
namespace {

std::string candidate(const std::string& folder, std::string_view stem, std::string_view extension,
                      uint64_t counter) {
  std::string name(stem);
  if (counter > 0) name += " (" + std::to_string(counter) + ")";
  name += ".";
  name += extension;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string last_component(std::string_view path) {
  path = without_trailing_steps(path);
  if (path.empty() || path == "/") return {};
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  return name == ".." ? std::string() : std::string(name);
}

// "a.tar.gz" gives "a.tar", while ".hidden" stays whole.
std::string name_stem(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string unique_output_path(const std::string& folder, std::string_view stem, std::string_view extension) {
  for (uint64_t counter = 0;; ++counter) {
    std::string path = candidate(folder, stem, extension, counter);
    struct stat st;
    // Any stat failure counts as free, so a folder that cannot be searched ends the loop at the
    // first name.
    if (::stat(path.c_str(), &st) != 0) return path;
  }
}

Result<std::string> reserve_output_path(const std::string& folder, std::string_view stem,
                                        std::string_view extension) {
  for (uint64_t counter = 0;; ++counter) {
    std::string path = candidate(folder, stem, extension, counter);
    // O_EXCL tests and creates in one step, so two conversions cannot both get the same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name moves on to the next counter; retrying other errors, such as a read-only
    // folder, would loop forever.
    if (errno != EEXIST) return Error::msg(os_error_text(errno));
  }
}

std::string ffmpeg_error_text(std::string_view error_output) {
  size_t end = error_output.size();
  // Walks backwards line by line, with end just past the current line. For "a\nb\n \n" it skips
  // the empty tail and the blank line, then returns "b".
  while (end > 0) {
    size_t start = error_output.rfind('\n', end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    std::string_view line = trim_space(error_output.substr(start, end - start));
    if (!line.empty()) return std::string(line);
    end = start == 0 ? 0 : start - 1;
  }
  return "알 수 없는 오류";
}

std::string ffmpeg_file_arg(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return "file:" + (error ? path : absolute.string());
}

Json conv_result_json(const ConvResult& result) {
  Json errors = Json::array();
  for (const auto& e : result.errors) errors.push_back(Json{{"name", e.name}, {"error", e.error}});
  return Json{{"ok", result.ok}, {"outputs", result.outputs}, {"errors", std::move(errors)}};
}

Result<ConvResult> convert_each(const std::vector<std::string>& sources, const JobHooks& hooks,
                                const ConvertSource& convert) {
  const Error cancelled = Error::coded(kCancelledCode, kConversionCancelled);
  ConvResult result;
  const uint64_t total = sources.size();
  for (uint64_t i = 0; i < total; ++i) {
    if (hooks.cancelled()) return cancelled;
    const std::string name = encode_path(last_component(sources[i]));
    hooks.progress(name, i, total);
    auto outputs = convert(sources[i], name, i, total);
    // Checked before the outcome is looked at, so a failure caused by the cancel is not recorded
    // as the source's error. The results gathered so far are dropped, but files already written
    // stay.
    if (hooks.cancelled()) return cancelled;
    if (!outputs) {
      result.errors.push_back({name, outputs.message()});
      continue;
    }
    for (auto& output : outputs.value()) result.outputs.push_back(std::move(output));
    // Counts sources, not files: one that became three outputs adds 1.
    ++result.ok;
  }
  hooks.progress("", total, total);
  return result;
}

}  // namespace bm
