/*
 * Turns the user's setting into one executable path, or into nothing. A setting that still has
 * text after trimming decides alone: when it fails the check, the installed copies are not tried.
 * Otherwise the sources are asked in a fixed order and the first hit ends the search. Nothing is
 * remembered here between calls.
 */
#include "models/models_blender_locate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "base/search_path.h"
#include "base/text_case.h"
#include "base/utf8.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

constexpr char kSteamBlender[] = "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Blender\\blender.exe";

bool is_folder(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// White space goes first, then quotes, so spaces inside the quotes stay. The result is a view into
// the caller's text and must not outlive it.
std::string_view without_quotes(std::string_view text) {
  text = trim_space(text);
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// A launcher sits beside the program it starts.
fs::path past_launcher(const fs::path& path) {
  std::string name = lower_ascii(path.filename().string());
  if (name == "blender-launcher.exe") return path.parent_path() / "blender.exe";
  if (name == "blender-launcher") return path.parent_path() / "blender";
  return path;
}

std::optional<fs::path> given_blender(std::string_view text) {
  fs::path path{std::string(text)};
  if (is_folder(path)) path /= "blender";
  std::string name = path.filename().string();
  // A folder has already gained a last name above, so this catches paths such as "/missing/",
  // whose filename is empty.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  path = past_launcher(path);
  if (!is_executable_file(path)) return std::nullopt;
  return path;
}

std::optional<fs::path> newest_installed(const fs::path& foundation) {
  std::vector<fs::path> found;
  std::error_code ec;
  // A missing folder sets `ec` and the loop never starts; an error midway ends the walk but keeps
  // what was found.
  for (fs::directory_iterator it(foundation, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path candidate = it->path() / "blender.exe";
    if (is_executable_file(candidate)) found.push_back(candidate);
  }
  if (found.empty()) return std::nullopt;
  // Keys compare number by number: {4, 9} comes before {4, 10}, where plain text would put "4.10"
  // first.
  std::stable_sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return blender_version_key(a) < blender_version_key(b);
  });
  return found.back();
}

std::optional<fs::path> installed_blender() {
  if (auto on_path = program_on_search_path("blender")) return on_path;
  // The first variable with any installation wins, even if the other's folder holds a newer one.
  for (const char* variable : {"ProgramFiles", "ProgramW6432"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || !is_valid_utf8(value)) continue;
    if (auto newest = newest_installed(fs::path(value) / "Blender Foundation")) return newest;
  }
  if (is_executable_file(kSteamBlender)) return fs::path(kSteamBlender);
  return std::nullopt;
}

}  // namespace

std::vector<uint32_t> blender_version_key(const fs::path& executable) {
  std::string name = utf8_lossy(executable.parent_path().filename().string());
  std::vector<uint32_t> key;
  size_t pos = 0;
  while (pos < name.size()) {
    size_t start = name.find_first_of("0123456789", pos);
    if (start == std::string::npos) break;
    size_t end = name.find_first_not_of("0123456789", start);
    if (end == std::string::npos) end = name.size();
    uint32_t number = 0;
    auto [ptr, err] = std::from_chars(name.data() + start, name.data() + end, number);
    // A run of digits too large for 32 bits is left out, and the numbers after it still count.
    if (err == std::errc() && ptr == name.data() + end) key.push_back(number);
    pos = end;
  }
  return key;
}

std::optional<fs::path> find_blender(std::string_view given) {
  std::string_view text = without_quotes(given);
  if (!text.empty()) return given_blender(text);
  return installed_blender();
}

}  // namespace bm
