/*
 * Builds the links and launchers that open a project by name, and reads the target of an existing
 * shell link. Creating a launcher finds the running executable, cleans the name for use as a file
 * name, picks a free path on the desktop, writes a desktop entry there and makes it executable.
 * The project argument carries the name as given, while the cleaned form goes into the file name
 * and title only. Resolving reads a bounded part of the file and leaves the parsing to the shell
 * link code. The commands at the end wrap these functions.
 */
#include "fsops/shortcut.h"

#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <cstdlib>

#include "base/reply_of.h"
#include "base/utf8.h"
#include "base/text_encoding.h"
#include "fsops/fsops_file_window.h"
#include "fsops/fsops_write_util.h"
#include "fsops/recent_shell_link.h"
#include "base/os_error.h"
#include "base/paths.h"
#include "base/write_atomically.h"

namespace bm::fsops {
namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr uint64_t kShortcutReadCap = 4ull << 20;  // shell links are a few KiB
constexpr std::string_view kForbiddenInFileNames = "\"*/:<>?\\|";

// Plain ranges instead of isalnum keep the answer independent of the locale; bytes from 0x80 up
// are never unreserved.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Text inside double quotes of a POSIX shell: \ " $ ` lose their meaning.
std::string shell_double_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Each special character gets a backslash before it: a$b becomes "a\$b", quotes included.
    if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A value of a desktop entry: backslash, line breaks and tabs escaped.
std::string desktop_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// One argument of a desktop entry's Exec key: quoted as for a shell, with
// "%" doubled so that no field code is read into it.
std::string exec_argument(std::string_view arg) {
  std::string out;
  // Doubling works on the quoted text, which is unaffected since "%" needs no backslash: 50%
  // becomes "50%%".
  for (char c : shell_double_quoted(arg)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_forbidden(char32_t c) {
  // The range test must come before the cast: U+013A cut to one byte would be 0x3A, a colon, and a
  // harmless letter would be refused.
  return is_control(c) || (c < 0x80 && kForbiddenInFileNames.find(static_cast<char>(c)) !=
                                           std::string_view::npos);
}

}  // namespace

std::string project_argument(std::string_view name) {
  std::string out = "/PROJECT=\"";
  for (char c : name) {
    // A quote inside the name is escaped so that it does not close the argument's own quotes: a"b
    // gives /PROJECT="a\"b".
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string percent_encode_name(std::string_view name) {
  std::string out;
  // Blanks at the ends are dropped, then each byte is judged alone, so a character of several
  // bytes becomes several escapes: "é" is C3 A9 in UTF-8 and gives %C3%A9. An inner space gives
  // %20.
  for (char ch : trim_space(name)) {
    auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHexUpper[c >> 4];
      out += kHexUpper[c & 0xF];
    }
  }
  return out;
}

ProjectLink project_link(std::string_view executable, std::string_view name) {
  // The name keeps its own quotes inside the one argument: quoted as the
  // shell reads it, a name with blanks cannot fall apart into two arguments.
  std::string argument = "/PROJECT=\"" + std::string(name) + "\"";
  // For the name "a b" the link ends in project/a%20b and the command's second argument reads
  // "/PROJECT=\"a b\"".
  return ProjectLink{std::string(kProductWord) + "://project/" + percent_encode_name(name),
                     shell_double_quoted(executable) + " " + shell_double_quoted(argument)};
}

bm::Json project_link_json(const ProjectLink& link) {
  bm::Json out = bm::Json::object();
  out["url"] = link.url;
  out["command"] = link.command;
  return out;
}

std::string clean_shortcut_name(std::string_view name) {
  // Working on code points and not bytes lets characters outside ASCII be judged whole.
  std::u32string chars = code_points(name);
  std::u32string joined;
  bool pending_blank = false;
  for (char32_t c : chars) {
    if (is_forbidden(c) || is_white_space(c)) {
      // A run of forbidden characters and white space is only remembered here and becomes one
      // blank when a kept character follows. So "a: b" gives "a b", and no blank appears at the
      // start or the end.
      pending_blank = !joined.empty();
      continue;
    }
    if (pending_blank) joined += U' ';
    pending_blank = false;
    joined += c;
  }
  while (!joined.empty() && joined.back() == U'.') joined.pop_back();
  // Removing the final dots can bare a blank: "a ." becomes "a " and needs this trim to end as
  // "a".
  std::string cleaned(trim_space(utf8_of(joined)));
  return cleaned.empty() ? "project" : cleaned;
}

std::string free_shortcut_path(const std::string& desktop, std::string_view clean, std::string_view extension) {
  std::string base = std::string(kProductWord) + " \u2013 " + std::string(clean);
  std::string candidate = join_path(desktop, base + std::string(extension));
  // The first try has no number, so counting starts at 2: the second launcher of the same name
  // ends in " (2)" before its extension.
  for (uint64_t n = 2; exists_follow(candidate); ++n) {
    candidate = join_path(desktop, base + " (" + std::to_string(n) + ")" + std::string(extension));
  }
  return candidate;
}

std::string desktop_entry(std::string_view executable, std::string_view name, std::string_view title,
                          std::string_view desc) {
  // The program's own folder becomes the working folder: /opt/app/bin gives /opt/app. The Path
  // line is left out when there is no folder.
  std::string folder = std::filesystem::path(std::string(executable)).parent_path().string();
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + desktop_value(title) + "\n";
  text += "Comment=" + desktop_value(desc) + "\n";
  // Three layers of escaping, inside out: the name within the argument, the argument for the Exec
  // line, then the line as a desktop entry value. A reader undoes them in reverse, so the order
  // matters. The name x gives /PROJECT="x", then "/PROJECT=\"x\"", and last "/PROJECT=\\"x\\"".
  text += "Exec=" + desktop_value(exec_argument(executable) + " " + exec_argument(project_argument(name))) + "\n";
  if (!folder.empty()) text += "Path=" + desktop_value(folder) + "\n";
  text += "Terminal=false\n";
  return text;
}

Result<std::string> executable_path() {
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return Error::msg(os_error_text(errno));
    // readlink cuts a long path without an error and adds no zero byte. A result that fills the
    // buffer may therefore be cut, so the read is repeated with twice the room: 4096, then 8192.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

Result<std::string> create_project_shortcut(std::string_view name, std::string_view desc) {
  auto executable = executable_path();
  if (!executable.ok()) return executable.error();
  const std::string desktop = desktop_dir().string();
  if (desktop.empty()) return Error::msg("바탕 화면 폴더를 찾을 수 없습니다");
  // The desktop's own launcher format: a desktop entry that runs the program
  // with the project argument, executable so that the desktop starts it.
  const std::string clean = clean_shortcut_name(name);
  std::string path = free_shortcut_path(desktop, clean, kShortcutExtension);
  // The title has no number, so launchers told apart by " (2)" in their file names show the same
  // title.
  std::string title = std::string(kProductWord) + " \u2013 " + clean;
  Status written = write_atomically(path, desktop_entry(executable.value(), name, title, desc));
  if (!written.ok()) return written.error();
  // The mode is set by path, so this has to follow the write that puts the file there.
  if (::chmod(path.c_str(), 0755) != 0) return Error::msg(os_error_text(errno));
  return path_text(path);
}

Result<ShortcutInfo> resolve_shortcut(const std::string& path) {
  // One message serves each failure below: a file that cannot be read, bytes that are no shell
  // link, and a link without a usable target.
  const Error unreadable = Error::msg("바로 가기를 해석할 수 없습니다");
  auto window = read_file_window(path, 0, kShortcutReadCap);
  if (!window.ok()) return unreadable;
  auto link = parse_shell_link(window.value().bytes);
  if (!link) return unreadable;
  std::string folder = path_text(parent_folder(path).value_or(""));
  // A relative path in the link starts from the folder holding the shortcut. That is a local path,
  // so it is cut and joined with "/", unlike the backslash used for the recent files list.
  auto target = shell_link_target(*link, folder, '/');
  if (!target) return unreadable;
  // Missing arguments or working folder become empty strings. Whether the target is a folder comes
  // from the attributes stored in the link; the target itself is not looked up.
  return ShortcutInfo{*target, link->arguments.value_or(""), link->working_dir.value_or(""),
                      (link->file_attributes & kLinkDirectoryAttribute) != 0};
}

bm::Json shortcut_info_json(const ShortcutInfo& info) {
  bm::Json out = bm::Json::object();
  out["target"] = info.target;
  out["args"] = info.args;
  out["workingDir"] = info.working_dir;
  out["isDir"] = info.is_dir;
  return out;
}

}  // namespace bm::fsops

namespace bm {
namespace {

Reply project_link_body(CommandContext&, const Args& args) {
  auto executable = fsops::executable_path();
  // Failing to find the executable does not fail this command: the product word with ".exe" stands
  // in for the path in the command text.
  std::string shown = executable.ok() ? fsops::path_text(executable.value())
                                      : std::string(fsops::kProductWord) + ".exe";
  return Reply::ok(fsops::project_link_json(fsops::project_link(shown, args.str("name"))));
}

Reply create_project_shortcut_body(CommandContext&, const Args& args) {
  return reply_of(fsops::create_project_shortcut(args.str("name"), args.str("desc")),
                  [](const auto& file) { return fsops::path_text(file); });
}

Reply resolve_shortcut_body(CommandContext&, const Args& args) {
  return reply_of(fsops::resolve_shortcut(args.path("path")), fsops::shortcut_info_json);
}

}  // namespace

void register_shortcut_commands(ModuleSetup& table) {
  table.add("project_link", project_link_body);
  table.add("resolve_shortcut", resolve_shortcut_body);
  table.add("create_project_shortcut", create_project_shortcut_body);
}

}  // namespace bm
