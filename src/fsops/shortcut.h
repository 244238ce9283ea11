#pragma once
// Project links and shortcuts: the link and command line that open a saved
// project from outside, the desktop shortcut that would run that command,
// and reading a shortcut file's target.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/module_setup.h"
#include "base/result.h"
#include "base/json.h"

namespace bm::fsops {

inline constexpr const char* kProductWord = "brindlemoss";

struct ProjectLink {
  std::string url;
  std::string command;
};

// "/PROJECT=" and the name in double quotes, each inner quote as \" (the
// argument a shortcut stores).
std::string project_argument(std::string_view name);
// RFC 3986 unreserved bytes kept, every other byte as %XX; the name is
// trimmed of white space first.
std::string percent_encode_name(std::string_view name);
// The executable and the project argument, each in double quotes, quoted so
// that a POSIX shell passes each as one argument.
ProjectLink project_link(std::string_view executable, std::string_view name);
bm::Json project_link_json(const ProjectLink& link);

// The shortcut's base name made safe as a file name ("project" when nothing
// is left).
std::string clean_shortcut_name(std::string_view name);
// "brindlemoss – {clean}{extension}" in `desktop`, or "… (n){extension}"
// from n = 2 while the name is taken.
std::string free_shortcut_path(const std::string& desktop, std::string_view clean, std::string_view extension);

// Desktop shortcuts here are freedesktop desktop entries.
inline constexpr std::string_view kShortcutExtension = ".desktop";

// The desktop entry that runs `executable` with the project argument of
// `name`, its working folder the executable's folder.
std::string desktop_entry(std::string_view executable, std::string_view name, std::string_view title,
                          std::string_view desc);

// The running program's executable, as bytes.
Result<std::string> executable_path();

// Writes the desktop entry into the user's desktop folder (desktop_dir) and
// answers its path.
Result<std::string> create_project_shortcut(std::string_view name, std::string_view desc);

struct ShortcutInfo {
  std::string target;
  std::string args;
  std::string working_dir;
  bool is_dir = false;
};

// A shell link's target (a relative one taken from the shortcut's folder),
// arguments, working folder and folder bit; "바로 가기를 해석할 수 없습니다"
// when the file cannot be read or names no target.
Result<ShortcutInfo> resolve_shortcut(const std::string& path);
bm::Json shortcut_info_json(const ShortcutInfo& info);

}  // namespace bm::fsops

namespace bm {
void register_shortcut_commands(ModuleSetup& table);
}  // namespace bm
